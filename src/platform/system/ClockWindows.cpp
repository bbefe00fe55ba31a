#include "platform/system/ClockSystem.h"

namespace quintaro {

// The C runtime reads the system time zone (or TZ when it is set), with its daylight-saving rules.
bool LocalAndUtcOf(std::time_t t, std::tm* local, std::tm* utc) {
  return localtime_s(local, &t) == 0 && gmtime_s(utc, &t) == 0;
}

std::time_t UtcCalendarToTime(std::tm* utc) { return _mkgmtime(utc); }

}  // namespace quintaro
