// The platform's debug log (stderr, with the game time when a scene exists). Only log builds
// (ENABLE_LOG) write through the game's Logger; the platform itself writes here only for faults a
// developer must see (a resource that failed to load, in log builds).
//
// Every layer above the platform logs with LOGGER_LOG(message) or LOGGER_LOG(message, node): it
// writes only in builds made with ENABLE_LOG; elsewhere it compiles to nothing and its arguments
// are never evaluated.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace quintaro {

class Node;

void DebugLog(std::string_view message);
// Whether this is a build with ENABLE_LOG.
constexpr bool LogEnabled() {
#ifdef ENABLE_LOG
  return true;
#else
  return false;
#endif
}

class Logger {
 public:
  static constexpr const char* ENABLE_LOGS = "ENABLE_LOG";
  static bool isDebugBuild();
#ifdef ENABLE_LOG
  template <class T>
  static void Log(const T& message) {
    std::ostringstream s;
    s << message;
    DebugLog(s.str());
  }
  template <class T>
  static void Log(const T& message, const Node* context) {
    std::ostringstream s;
    s << message << " [" << NodeName(context) << "]";
    DebugLog(s.str());
  }
#endif

 private:
  static std::string NodeName(const Node* node);  // "null" for none
};

}  // namespace quintaro

#ifdef ENABLE_LOG
#define LOGGER_LOG(...) ::quintaro::Logger::Log(__VA_ARGS__)
#else
#define LOGGER_LOG(...) ((void)0)
#endif
