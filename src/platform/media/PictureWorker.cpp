#include "platform/media/PictureWorker.h"

#include <SDL_image.h>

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
  struct Job {
    std::function<LoadedPicture()> work;
    PictureDone done;
  };
  struct Result {
    LoadedPicture picture;
    PictureDone done;
  };
  std::mutex mutex;
  std::condition_variable wake;    // a job was queued, or the owner went away
  std::condition_variable ready;   // a result was finished
  std::deque<Job> jobs;
  std::deque<Result> results;
  bool abandoned = false;          // the owner is gone: finish nothing more, deliver nothing

  // The worker thread: one job at a time, until the owner goes.
  static void Serve(std::shared_ptr<Shared> self) {
    std::unique_lock lock(self->mutex);
    for (;;) {
      self->wake.wait(lock, [&] { return self->abandoned || !self->jobs.empty(); });
      if (self->abandoned) return;
      Job job = std::move(self->jobs.front());
      self->jobs.pop_front();
      lock.unlock();
      LoadedPicture picture = job.work();
      lock.lock();
      if (self->abandoned) return;  // nobody to deliver to; the result goes with this frame
      self->results.push_back({std::move(picture), std::move(job.done)});
      self->ready.notify_all();
    }
  }
};

PictureWorker::Mode PictureWorker::DefaultMode() {
#ifdef QUINTARO_NO_THREADS
  return Mode::Inline;
#else
  return Mode::Thread;
#endif
}

PictureWorker::PictureWorker(Mode mode) : mode_(mode), shared_(std::make_shared<Shared>()) {
  // The decoders' one-time set-up happens here, on the owner's thread, so two threads never race
  // to do it.
  IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
#ifdef QUINTARO_NO_THREADS
  mode_ = Mode::Inline;
#else
  if (mode_ == Mode::Thread) std::thread(Shared::Serve, shared_).detach();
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
  ++pending_;
  std::lock_guard lock(shared_->mutex);
  shared_->jobs.push_back({std::move(work), std::move(done)});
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
  std::deque<Shared::Result> ready;
  {
    std::unique_lock lock(shared_->mutex);
    if (mode_ == Mode::Inline) {
      // Only what was asked for before this call runs now; a job a callback asks for waits.
      std::deque<Shared::Job> jobs = std::move(shared_->jobs);
      shared_->jobs.clear();
      lock.unlock();
      for (auto& job : jobs) ready.push_back({job.work(), std::move(job.done)});
      lock.lock();
    } else if (wait.count() > 0 && pending_ > 0) {
      shared_->ready.wait_for(lock, wait, [&] { return !shared_->results.empty(); });
    }
    for (auto& r : shared_->results) ready.push_back(std::move(r));
    shared_->results.clear();
  }
  for (auto& r : ready) {
    --pending_;
    if (r.done) r.done(std::move(r.picture));
  }
}

}  // namespace quintaro
