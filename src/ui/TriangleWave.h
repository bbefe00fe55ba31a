// The one waveform of the game's pulses (blink, opacity and scale pulses, the symbol glow):
// 0 at x = 0, 1 at x = 1, 0 at x = 2, period 2, for x >= 0.
#pragma once

#include <algorithm>
#include <cmath>

namespace quintaro {

inline float TriangleWave(float x) {
  const float r = std::clamp(x - 2.0f * std::floor(x / 2.0f), 0.0f, 2.0f);
  return 1.0f - std::fabs(r - 1.0f);
}

}  // namespace quintaro
