// Runs the HTTP engine the way the frame loop would, until a condition holds (bounded, so a broken
// test fails instead of hanging). Waiting on the sockets, not sleeping.
#pragma once

#include <chrono>
#include <functional>

#include "platform/media/PictureWorker.h"
#include "platform/net/Http.h"

namespace quintaro::test {

inline bool PollUntil(Http& http, const std::function<bool()>& done,
                      std::chrono::milliseconds bound = std::chrono::milliseconds(15000)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    http.Poll(std::chrono::milliseconds(20));
  }
  return true;
}

// The same with the picture worker beside it, as the frame loop polls the two: waits on whichever
// has work under way.
inline bool PollUntil(Http& http, PictureWorker& pictures, const std::function<bool()>& done,
                      std::chrono::milliseconds bound = std::chrono::milliseconds(15000)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    const bool web = http.Pending() > 0;
    http.Poll(web ? std::chrono::milliseconds(10) : std::chrono::milliseconds(0));
    pictures.Poll(web ? std::chrono::milliseconds(0) : std::chrono::milliseconds(20));
  }
  return true;
}

inline bool PollIdle(Http& http) {
  return PollUntil(http, [&] { return http.Pending() == 0; });
}

}  // namespace quintaro::test
