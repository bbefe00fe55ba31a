/*
 * Uses the reentrant calendar calls, which fill the caller's structures instead of shared static
 * storage.
 */
#include "platform/system/ClockSystem.h"

namespace quintaro {

bool LocalAndUtcOf(std::time_t t, std::tm* local, std::tm* utc) {
  return localtime_r(&t, local) != nullptr && gmtime_r(&t, utc) != nullptr;
}

std::time_t UtcCalendarToTime(std::tm* utc) { return timegm(utc); }

}  // namespace quintaro
