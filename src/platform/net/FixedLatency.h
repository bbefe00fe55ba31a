// Results handed over a fixed time after they were asked for, however long the work really took:
// a headless session's web answers and decoded pictures (Http, PictureWorker), so that its trace
// never depends on the network or the machine. Each result waits until its time; one that is not
// ready by then is waited for.
//
// The time is whatever `now` counts (the session's virtual clock, in its ticks); `after` is in the
// same unit.
#pragma once

#include <cstdint>
#include <functional>

namespace quintaro {

struct FixedLatency {
  std::function<std::int64_t()> now;
  std::int64_t after = 0;
  std::int64_t Due() const { return now() + after; }
};

}  // namespace quintaro
