// The system's calendar calls the clock needs (ClockPosix.cpp, ClockWindows.cpp): a moment in the
// system time zone and in UTC, and a UTC calendar time back to a moment.
#pragma once

#include <ctime>

namespace quintaro {

// False when the system cannot break the moment down.
bool LocalAndUtcOf(std::time_t t, std::tm* local, std::tm* utc);
std::time_t UtcCalendarToTime(std::tm* utc);

}  // namespace quintaro
