// The platform's debug log: one line per message, with the game time when a scene exists.
//
// A game writes it to `debug.log` in its data directory (ConfigureDebugLog), so every game's log is
// its own; the file is kept under MAX_DEBUG_LOG_BYTES by moving it to `debug.log.1` (replacing the
// older one) before a line would make it larger. QUINTARO_DEBUG_LOG overrides where it goes: a file
// name, "stderr", or "off". Until it is configured (tools, tests) it goes to stderr.
//
// The advertising events are written in every build; the game's own Logger only in ENABLE_LOG
// builds, and the platform's notes about resources that failed to load likewise.
//
// Every layer above the platform logs with LOGGER_LOG(message) or LOGGER_LOG(message, node): it
// writes only in builds made with ENABLE_LOG; elsewhere it compiles to nothing and its arguments
// are never evaluated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

namespace quintaro {

class Node;

inline constexpr std::uintmax_t MAX_DEBUG_LOG_BYTES = 1024 * 1024;

void DebugLog(std::string_view message);

// `debug.log` in the data directory (an empty one: stderr), unless QUINTARO_DEBUG_LOG says otherwise.
void ConfigureDebugLog(const std::filesystem::path& dataDir);
// Where the log goes from now on: a file (created when first written, rotated at `maxBytes`), stderr
// (an empty path), or nowhere.
void SetDebugLogFile(const std::filesystem::path& file, std::uintmax_t maxBytes = MAX_DEBUG_LOG_BYTES);
void SetDebugLogToStderr();
void SetDebugLogOff();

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
