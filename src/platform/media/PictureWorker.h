// The promotion's pictures decoded, re-encoded and stored away from the frame loop. Decoding a
// picture of 2048 x 2048 takes longer than a frame, and the pictures come from the network, so the
// frame loop only hands bytes over and later takes a decoded picture back.
//
// Jobs run one after the other on a worker thread of this object. Their results are delivered from
// Poll(), which the frame loop calls once a frame beside the web requests' Poll: a result never
// arrives inside the call that asked for it, and always on the frame loop's thread. Where there are
// no threads (a browser build) the same jobs run inside Poll() instead, in the same order, with the
// same delivery; only the frame that runs one pays for it.
//
// Destruction never waits for a job in progress: what is queued is dropped, the running job is left
// to finish on its own thread, and no callback runs after the destructor has returned.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/PictureCodec.h"
#include "platform/net/FixedLatency.h"
#include "platform/scene/Sprite.h"

namespace quintaro {

struct LoadedPicture {
  Sprite picture;     // the decoded pixels, ready to show; empty on failure
  PictureSize size;   // of the picture; zero on failure
  std::string error;  // empty when it worked
  bool Ok() const { return error.empty(); }
};

using PictureDone = std::function<void(LoadedPicture result)>;

class PictureWorker {
 public:
  enum class Mode { Thread, Inline };
  // Thread where the build has threads, Inline otherwise.
  static Mode DefaultMode();

  // With a fixed latency each result is delivered from the first Poll at or after the time it was
  // asked for plus the latency, and a Poll past that time waits for it (at most MAX_WAIT).
  static constexpr std::chrono::seconds MAX_WAIT{60};
  explicit PictureWorker(Mode mode = DefaultMode(), std::optional<FixedLatency> latency = std::nullopt);
  ~PictureWorker();
  PictureWorker(const PictureWorker&) = delete;
  PictureWorker& operator=(const PictureWorker&) = delete;

  // Checks and decodes `bytes`, then writes them re-encoded as `format` to `target` (WritePicture).
  void Store(std::string bytes, PictureFormat format, std::filesystem::path target, PictureDone done);
  // Reads `file` (a plain file of at most `limit` bytes, not a link), checks and decodes it.
  void Load(std::filesystem::path file, std::size_t limit, PictureDone done);
  // Any job, run where the others run.
  void Run(std::function<LoadedPicture()> work, PictureDone done);

  // Delivers the results that are ready. `wait` lets a caller without a frame loop (tests, tools)
  // block until one is, for at most that long, instead of spinning; the frame loop passes zero.
  void Poll(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
  // Jobs asked for whose result has not been delivered yet.
  std::size_t Pending() const { return waiting_.size(); }
  Mode GetMode() const { return mode_; }
  // Worker threads of every PictureWorker that have not ended yet (one ends soon after its owner).
  static int RunningThreads();

 private:
  struct Shared;
  Mode mode_;
  std::optional<FixedLatency> latency_;
  std::shared_ptr<Shared> shared_;  // the thread holds it too: it outlives this object if need be
  // Who waits for each job not yet delivered, in the order they were asked for, and (with a fixed
  // latency) from when.
  struct Waiting {
    PictureDone done;
    std::int64_t due;
  };
  std::deque<Waiting> waiting_;
  std::size_t abandoned_ = 0;  // jobs given up on (MAX_WAIT): their late results are let go
};

}  // namespace quintaro
