// The system time zone's offset from UTC at a moment, daylight saving included
// (ClockPosix.cpp, ClockWindows.cpp).
#pragma once

#include <chrono>

#include "platform/Clock.h"

namespace quintaro {

std::chrono::seconds SystemOffsetAt(UtcTime t);

}  // namespace quintaro
