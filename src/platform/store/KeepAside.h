// Keeping a file the game cannot use beside the fresh one that replaces it, never deleting it: the
// preference store, the notification schedule and the game-services account all do it the same way,
// under "<name>.broken-YYYYMMDD-HHMMSS" (".2", ".3"... after it for a second one in the same second),
// the file's journals going with it.
#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "platform/system/Clock.h"

namespace quintaro {

// "2026-12-23 10:00:00" -> "20261223-100000".
std::string DatedSuffix(const Clock& clock);

// Renames `file` and its -wal, -shm and -journal aside under one dated name. Returns the new name
// of the main file, or an error line (the main file has then not moved).
std::variant<std::filesystem::path, std::string> KeepAside(const std::filesystem::path& file, const Clock& clock);

}  // namespace quintaro
