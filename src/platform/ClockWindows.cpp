#include <ctime>

#include "platform/ClockSystem.h"

namespace quintaro {

using namespace std::chrono;

seconds SystemOffsetAt(UtcTime t) {
  const std::time_t tt = system_clock::to_time_t(time_point_cast<system_clock::duration>(t));
  std::tm local{};
  std::tm utc{};
  // The C runtime reads the system time zone (or TZ when it is set), with its daylight-saving rules.
  if (localtime_s(&local, &tt) != 0 || gmtime_s(&utc, &tt) != 0) return seconds(0);
  // _mkgmtime of both broken-down forms gives the offset including daylight saving.
  return seconds(_mkgmtime(&local) - _mkgmtime(&utc));
}

}  // namespace quintaro
