#include "platform/media/PictureWorker.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define QUINTARO_NO_THREADS 1
#endif

namespace quintaro {

struct PictureWorker::Shared {
  // The jobs and their results go in the same order; who is waiting for each stays with the owner.
  std::mutex mutex;
  std::condition_variable wake;    // a job was queued, or the owner went away
  std::condition_variable ready;   // a result was finished
  std::deque<std::function<LoadedPicture()>> jobs;
  std::deque<LoadedPicture> results;
  bool abandoned = false;          // the owner is gone: finish nothing more, deliver nothing

  // The worker thread: one job at a time, until the owner goes.
  // Counted from before it starts (the owner counts it) to its very end.
  static void Serve(std::shared_ptr<Shared> self) {
    Work(std::move(self));
    // SDL keeps per-thread data (the text of the last error a decoder set) for a thread it did not
    // start until told.
    SDL_TLSCleanup();
    --threads;
  }
  static inline std::atomic<int> threads{0};

  static void Work(std::shared_ptr<Shared> self) {
    std::unique_lock lock(self->mutex);
    for (;;) {
      self->wake.wait(lock, [&] { return self->abandoned || !self->jobs.empty(); });
      if (self->abandoned) return;
      auto job = std::move(self->jobs.front());
      self->jobs.pop_front();
      lock.unlock();
      LoadedPicture picture = job();
      lock.lock();
      if (self->abandoned) return;  // nobody to deliver to; the result goes with this frame
      self->results.push_back(std::move(picture));
      self->ready.notify_all();
    }
  }
};

int PictureWorker::RunningThreads() { return Shared::threads.load(); }

PictureWorker::Mode PictureWorker::DefaultMode() {
#ifdef QUINTARO_NO_THREADS
  return Mode::Inline;
#else
  return Mode::Thread;
#endif
}

PictureWorker::PictureWorker(Mode mode, std::optional<FixedLatency> latency)
    : mode_(mode), latency_(latency), shared_(std::make_shared<Shared>()) {
  // The decoders' one-time set-up happens here, on the owner's thread, so two threads never race
  // to do it.
  IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
#ifdef QUINTARO_NO_THREADS
  mode_ = Mode::Inline;
#else
  if (mode_ == Mode::Thread) {
    ++Shared::threads;
    std::thread(Shared::Serve, shared_).detach();
  }
#endif
}

PictureWorker::~PictureWorker() {
  std::lock_guard lock(shared_->mutex);
  shared_->abandoned = true;
  shared_->jobs.clear();
  shared_->results.clear();
  shared_->wake.notify_all();
}

void PictureWorker::Run(std::function<LoadedPicture()> work, PictureDone done) {
  waiting_.push_back({std::move(done), latency_ ? latency_->Due() : 0});
  std::lock_guard lock(shared_->mutex);
  shared_->jobs.push_back(std::move(work));
  shared_->wake.notify_one();
}

void PictureWorker::Store(std::string bytes, PictureFormat format, std::filesystem::path target, PictureDone done) {
  Run(
      [bytes = std::move(bytes), format, target = std::move(target)] {
        LoadedPicture out;
        if (auto size = WritePicture(bytes, format, target, &out.error, &out.picture)) out.size = *size;
        return out;
      },
      std::move(done));
}

void PictureWorker::Load(std::filesystem::path file, std::size_t limit, PictureDone done) {
  Run(
      [file = std::move(file), limit] {
        LoadedPicture out;
        const auto bytes = ReadPictureFile(file, limit, &out.error);
        if (!bytes) return out;
        out.picture = DecodePictureSprite(*bytes, file.filename().string(), &out.error);
        if (out.picture) out.size = {out.picture.Width(), out.picture.Height()};
        return out;
      },
      std::move(done));
}

void PictureWorker::Poll(std::chrono::milliseconds wait) {
  std::deque<LoadedPicture> ready;
  // Results of jobs given up on come late and are let go.
  auto take = [&] {
    for (auto& r : shared_->results) {
      if (abandoned_ > 0) {
        --abandoned_;
        continue;
      }
      ready.push_back(std::move(r));
    }
    shared_->results.clear();
  };
  std::size_t deliver = 0;
  {
    std::unique_lock lock(shared_->mutex);
    if (mode_ == Mode::Inline) {
      // Only what was asked for before this call runs now; a job a callback asks for waits.
      take();  // results held back by an earlier Poll come first
      auto jobs = std::move(shared_->jobs);
      shared_->jobs.clear();
      lock.unlock();
      for (auto& job : jobs) ready.push_back(job());
      lock.lock();
    } else if (wait.count() > 0 && !waiting_.empty()) {
      shared_->ready.wait_for(lock, wait, [&] { return !shared_->results.empty(); });
    }
    take();
    deliver = ready.size();
    if (latency_) {
      // The jobs whose time has come are waited for; what is ready before its time waits for it.
      const std::int64_t now = latency_->now();
      std::size_t due = 0;
      while (due < waiting_.size() && waiting_[due].due <= now) ++due;
      const auto giveUp = std::chrono::steady_clock::now() + MAX_WAIT;
      while (ready.size() < due && mode_ == Mode::Thread &&
             shared_->ready.wait_until(lock, giveUp, [&] { return !shared_->results.empty(); }))
        take();
      deliver = due;
      for (std::size_t i = ready.size(); i < due; ++i) {
        LoadedPicture failed;
        failed.error = "the picture took too long";
        ready.push_back(std::move(failed));
        ++abandoned_;
      }
      // Not due yet: back to the front of the results, in order, for a later Poll.
      while (ready.size() > due) {
        shared_->results.push_front(std::move(ready.back()));
        ready.pop_back();
      }
    }
  }
  for (std::size_t i = 0; i < deliver; ++i) {
    PictureDone done = std::move(waiting_.front().done);
    waiting_.pop_front();
    if (done) done(std::move(ready[i]));
  }
}

}  // namespace quintaro
