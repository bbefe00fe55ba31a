// How long each timed free reward waits after it was taken, and the rule that keeps a stored due
// moment honest when the device clock has been moved.
//
// A due moment is written as "now plus the period" when the reward is taken. If the clock was wrong
// then (set far ahead, or set back since), the stored moment can lie far beyond now: read as it is,
// it would lock the reward for as long as the clock was off. No reward ever waits longer than its
// period, so a moment further ahead than that is taken as now plus the period: a clock set back
// costs at most one period, and a countdown never shows more than one.
#pragma once

#include <chrono>

#include "platform/system/Clock.h"

namespace quintaro {

inline constexpr std::chrono::hours HOURLY_PERIOD{4};
inline constexpr std::chrono::hours DAILY_PERIOD{24};

constexpr UtcTime DueWithinPeriod(UtcTime due, UtcTime now, Ticks period) {
  return due - now > period ? now + period : due;
}

}  // namespace quintaro
