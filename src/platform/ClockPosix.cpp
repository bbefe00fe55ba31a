#include <ctime>

#include "platform/ClockSystem.h"

namespace quintaro {

using namespace std::chrono;

seconds SystemOffsetAt(UtcTime t) {
  const std::time_t tt = system_clock::to_time_t(time_point_cast<system_clock::duration>(t));
  std::tm local{};
  std::tm utc{};
  localtime_r(&tt, &local);
  gmtime_r(&tt, &utc);
  // timegm of both broken-down forms gives the offset including daylight saving.
  return seconds(timegm(&local) - timegm(&utc));
}

}  // namespace quintaro
