// The system's half of Paths.h: where data and cache go by default, and whether a directory can
// be written. PathsPosix.cpp and PathsWindows.cpp each give one system's answers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/system/Paths.h"

namespace quintaro {

DirResult DefaultDataDir(const EnvLookup& env);
DirResult DefaultCacheDir(const EnvLookup& env);
// Why `dir` cannot be written to, or nullopt when it can; and whether what it holds can be read.
std::optional<std::string> NotWritable(const std::filesystem::path& dir);
bool IsReadable(const std::filesystem::path& dir);

}  // namespace quintaro
