// Timed sequences: C++20 coroutines that run a step, wait, and go on from the frame loop.
//
//   Sequence Game::AdjustReel(int machine, int tag) {      // parameters by value, always
//     if (tag >= 3) { co_await Wait(0.1); StopSpin(); co_return; }
//     if (reel_adjust[machine][tag] == 0) { StartSequence(AdjustReel(machine, tag + 1)); co_return; }
//     co_await Wait(0.1);
//     PlaySound(adjustSound, 1, 0);
//     ...
//   }
//   ...
//   StartSequence(AdjustReel(machine, 0));   // Component::StartSequence: this component owns it
//
// Rules the game relies on:
//  - Starting a sequence runs its first step at once, inside the caller, up to the first co_await
//    that has to wait (so a chain of sequences that never wait runs completely inside one call).
//  - Everything after a wait runs from the frame loop, in the "sequences" phase that follows the
//    fixed steps, in the first frame whose game time has reached the end of the wait. A wait never
//    resumes in the same phase it began in, so `co_await Wait(0)` means "next frame".
//  - Every sequence has an owner (a Component, a Node, or a SequenceScope). When the owner is
//    destroyed the sequence is dropped at the next frame without running further; its locals are
//    destroyed then. A coroutine must therefore take its parameters by value: references into the
//    caller's frame would dangle by the first resume. For the same reason a lambda coroutine must
//    outlive its sequence (its captures live in the lambda object, not in the coroutine): prefer
//    member functions.
//  - An exception escaping a sequence is never swallowed: from the first step it propagates out of
//    StartSequence to the caller; later, out of the frame loop's step.
//  - A Sequence that is created and never started is destroyed unrun ([[nodiscard]] catches that).
//
// Awaitables: Wait(seconds) (game time), NextFrame(), WaitUntil(predicate) (polled once per frame
// in the sequences phase; a web request's "finished" test is the intended use), and a Signal,
// which a handler fires to wake the sequence waiting for it at once, inside the handler.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quintaro {

class SequenceScheduler;

class [[nodiscard]] Sequence {
 public:
  struct promise_type {
    SequenceScheduler* scheduler = nullptr;  // set when the sequence is started
    std::int64_t resumeAtNs = 0;             // game time at which a Wait ends
    std::uint64_t resumeAfterPhase = 0;      // never resume in the phase that suspended
    std::function<bool()> until;             // WaitUntil predicate, or empty
    bool parked = false;                     // waiting for a Signal: only its Fire resumes it
    std::exception_ptr error;

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  // Hands the coroutine over (used by the scheduler).
  Handle Release() { return std::exchange(h_, {}); }

 private:
  explicit Sequence(Handle h) : h_(h) {}
  Handle h_;
};

// Weak view of a started sequence; it outlives the sequence harmlessly.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  bool IsRunning() const;
  // Drops the sequence at the next frame without resuming it. Calling it from inside the sequence
  // itself is allowed: the sequence ends at its next wait.
  void Stop();

  struct Entry;  // the scheduler's record of one sequence

 private:
  friend class SequenceScheduler;
  explicit SequenceHandle(std::weak_ptr<Entry> e) : e_(std::move(e)) {}
  std::weak_ptr<Entry> e_;
};

// Owner for sequences that do not belong to a scene object (a backend, a test). Destroying the
// scope ends its sequences.
class SequenceScope {
 public:
  explicit SequenceScope(SequenceScheduler& scheduler) : scheduler_(&scheduler) {}
  SequenceScope(const SequenceScope&) = delete;
  SequenceScope& operator=(const SequenceScope&) = delete;
  SequenceHandle Start(Sequence s);
  // Ends every sequence of this scope now (as if the scope had been destroyed) and keeps the scope usable.
  void StopAll() { life_ = std::make_shared<int>(0); }

 private:
  SequenceScheduler* scheduler_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The sequences of one scene. The Scene owns one and drives it; game code reaches it through
// StartSequence on components and nodes.
class SequenceScheduler {
 public:
  SequenceScheduler() = default;
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;
  ~SequenceScheduler();

  // Runs the first step now; keeps the rest if it waits. `owner` is the owner's life token: the
  // sequence is dropped once it expires.
  SequenceHandle Start(std::weak_ptr<const void> owner, Sequence s);

  // The frame loop's phase: resumes every sequence whose wait is over (in start order), drops those
  // whose owner is gone. Rethrows the first exception that escapes a sequence.
  void Resume();

  // Game time in nanoseconds; the Scene sets it each frame.
  void SetNow(std::int64_t ns) { nowNs_ = ns; }
  std::int64_t NowNs() const { return nowNs_; }
  std::uint64_t Phase() const { return phase_; }
  std::size_t Count() const { return entries_.size(); }
  // Drops every sequence whose owner has gone, now (the scene calls it after destroying nodes).
  void Sweep();

 private:
  friend class SequenceHandle;
  friend class Signal;
  // Resumes a sequence woken by a Signal, now. Afterwards it goes behind every other sequence, as
  // a sequence begun at this moment would, so it takes its turn in the frame loop in the same
  // order as one started from the handler that fired the signal.
  void Wake(Sequence::Handle h);
  std::vector<std::shared_ptr<SequenceHandle::Entry>> entries_;
  std::int64_t nowNs_ = 0;
  std::uint64_t phase_ = 1;
};

// --- awaitables ---------------------------------------------------------------------------------

struct WaitAwaiter {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
// Waits `seconds` of game time (0 or less: the next frame).
inline WaitAwaiter Wait(double seconds) { return {seconds}; }
inline WaitAwaiter NextFrame() { return {0.0}; }

struct UntilAwaiter {
  std::function<bool()> done;
  bool await_ready() const { return done(); }
  void await_suspend(Sequence::Handle h) noexcept;
  void await_resume() const noexcept {}
};
// Goes on as soon as `done()` is true: at once if it already is, otherwise in the first frame in
// which it is (checked once per frame).
inline UntilAwaiter WaitUntil(std::function<bool()> done) { return {std::move(done)}; }

// A one-shot event that one sequence awaits and a handler fires: a reel reporting its stop, a
// counter reporting the end of its count. Fire() resumes the waiting sequence at once, inside the
// caller (within the same fixed step, before the caller goes on), so everything the sequence does
// next happens at the moment of the report. Awaiting a signal that has already fired goes on at
// once, so a sequence can await several in any order of firing. Reset() makes it unfired again.
//
// One sequence waits at a time. A sequence dropped while waiting (its owner gone) forgets the
// signal; a signal destroyed first leaves its sequence waiting until its owner drops it.
class Signal {
 public:
  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  ~Signal();

  void Fire();
  void Reset() { fired_ = false; }
  bool Fired() const { return fired_; }

  class Awaiter {
   public:
    explicit Awaiter(Signal* s) : signal_(s) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter();
    bool await_ready() const noexcept { return !signal_ || signal_->fired_; }
    void await_suspend(Sequence::Handle h) noexcept;
    void await_resume() const noexcept {}

   private:
    friend class Signal;
    Signal* signal_;
    Sequence::Handle waiting_{};
  };
  Awaiter operator co_await() { return Awaiter(this); }

 private:
  bool fired_ = false;
  Awaiter* waiter_ = nullptr;
};

}  // namespace quintaro
