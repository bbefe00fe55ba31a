// The platform's debug log (stderr, with the game time when a scene exists). Only log builds
// (ENABLE_LOG) write through the game's Logger; the platform itself writes here only for faults a
// developer must see (a resource that failed to load, in log builds).
#pragma once

#include <string_view>

namespace quintaro {

void DebugLog(std::string_view message);
// Whether this is a build with ENABLE_LOG.
constexpr bool LogEnabled() {
#ifdef ENABLE_LOG
  return true;
#else
  return false;
#endif
}

}  // namespace quintaro
