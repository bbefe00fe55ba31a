#include "platform/scene/Sequence.h"

#include <algorithm>
#include <cmath>

namespace quintaro {

struct SequenceHandle::Entry {
  Sequence::Handle h;
  std::weak_ptr<const void> owner;
  bool stopped = false;
  bool running = false;

  ~Entry() {
    if (h) h.destroy();
  }
  bool OwnerGone() const { return stopped || owner.expired(); }
};

Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = std::exchange(o.h_, {});
  }
  return *this;
}

Sequence::~Sequence() {
  if (h_) h_.destroy();
}

bool SequenceHandle::IsRunning() const {
  auto e = e_.lock();
  return e && !e->OwnerGone() && e->h && !e->h.done();
}

void SequenceHandle::Stop() {
  if (auto e = e_.lock()) e->stopped = true;
}

SequenceHandle SequenceScope::Start(Sequence s) { return scheduler_->Start(life_, std::move(s)); }

SequenceScheduler::~SequenceScheduler() {
  // Frames go in start order; none is running now.
  entries_.clear();
}

namespace {
// Resumes once and reports an escaped exception after the frame is gone.
void ResumeOnce(SequenceHandle::Entry& e) {
  e.running = true;
  e.h.resume();
  e.running = false;
  if (e.h.done()) {
    std::exception_ptr err = std::move(e.h.promise().error);
    e.h.destroy();
    e.h = {};
    if (err) std::rethrow_exception(err);
  }
}
}  // namespace

SequenceHandle SequenceScheduler::Start(std::weak_ptr<const void> owner, Sequence s) {
  auto e = std::make_shared<SequenceHandle::Entry>();
  e->h = s.Release();
  if (!e->h) return {};
  e->owner = std::move(owner);
  if (e->OwnerGone()) return {};  // dropped unrun: its owner is already gone
  e->h.promise().scheduler = this;
  SequenceHandle handle{e};
  ResumeOnce(*e);  // the first step runs inside the caller; exceptions go to the caller
  if (e->h && !e->OwnerGone()) entries_.push_back(std::move(e));
  return handle;
}

void SequenceScheduler::Resume() {
  const std::uint64_t phase = ++phase_;
  // Sequences started during this phase wait for the next one, and a sequence woken by a signal
  // meanwhile may move behind the others: the phase goes through the list as it stood.
  const auto batch = entries_;  // also keeps each alive while it runs
  std::exception_ptr first;
  for (const auto& e : batch) {
    if (!e->h || e->OwnerGone()) continue;
    auto& p = e->h.promise();
    if (p.parked || p.resumeAfterPhase >= phase) continue;
    bool ready;
    if (p.until) {
      ready = p.until();
    } else {
      ready = nowNs_ >= p.resumeAtNs;
    }
    if (!ready) continue;
    p.until = nullptr;
    try {
      ResumeOnce(*e);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  Sweep();
  if (first) std::rethrow_exception(first);
}

void SequenceScheduler::Sweep() {
  std::size_t w = 0;
  for (std::size_t r = 0; r < entries_.size(); ++r) {
    auto& e = entries_[r];
    if (e->running || (e->h && !e->OwnerGone())) {
      if (w != r) entries_[w] = std::move(e);
      ++w;
    }
  }
  // Erasing destroys the frames of dropped sequences (none of them is running).
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(w), entries_.end());
}

void SequenceScheduler::Wake(Sequence::Handle h) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->h == h; });
  if (it == entries_.end() || (*it)->OwnerGone()) return;  // being dropped: it does not run again
  const auto e = *it;  // keep alive while running
  std::rotate(it, it + 1, entries_.end());
  ResumeOnce(*e);  // an exception goes to whoever fired the signal
}

Signal::~Signal() {
  if (waiter_) waiter_->signal_ = nullptr;
}

void Signal::Fire() {
  fired_ = true;
  if (!waiter_) return;
  Awaiter* w = std::exchange(waiter_, nullptr);
  w->signal_ = nullptr;
  auto& p = w->waiting_.promise();
  p.parked = false;
  if (p.scheduler) p.scheduler->Wake(w->waiting_);
}

Signal::Awaiter::~Awaiter() {
  if (signal_ && signal_->waiter_ == this) signal_->waiter_ = nullptr;
}

void Signal::Awaiter::await_suspend(Sequence::Handle h) noexcept {
  waiting_ = h;
  signal_->waiter_ = this;
  auto& p = h.promise();
  p.parked = true;
  p.until = nullptr;
  p.resumeAfterPhase = p.scheduler ? p.scheduler->Phase() : 0;
}

void WaitAwaiter::await_suspend(Sequence::Handle h) const noexcept {
  auto& p = h.promise();
  const std::int64_t now = p.scheduler ? p.scheduler->NowNs() : 0;
  const double ns = seconds > 0 ? std::llround(seconds * 1e9) : 0.0;
  p.resumeAtNs = now + static_cast<std::int64_t>(ns);
  p.resumeAfterPhase = p.scheduler ? p.scheduler->Phase() : 0;
  p.until = nullptr;
}

void UntilAwaiter::await_suspend(Sequence::Handle h) noexcept {
  auto& p = h.promise();
  p.until = std::move(done);
  p.resumeAfterPhase = p.scheduler ? p.scheduler->Phase() : 0;
}

}  // namespace quintaro
