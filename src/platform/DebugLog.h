// The platform's debug log: one line per message, with the game time when a scene exists.
//
// A game writes it to `debug.log` in its data directory (ConfigureDebugLog), so every game's log is
// its own; the file is kept under MAX_DEBUG_LOG_BYTES by moving it to `debug.log.1` (replacing the
// older one) before a line would make it larger. QUINTARO_DEBUG_LOG overrides where it goes: a file
// name, "stderr", or "off". Until it is configured (tools, tests) it goes to stderr.
//
// The advertising events are written in every build; the game's own Logger only in ENABLE_LOG
// builds, and the platform's notes about resources that failed to load likewise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace quintaro {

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

}  // namespace quintaro
