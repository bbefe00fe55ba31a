// Where the game keeps its files: the data directory (the preference store and other kept
// state) and the cache directory (downloaded pictures). Both follow the XDG base-directory
// rules; a relative XDG_* value is ignored, as those rules say, so nothing ever lands in
// whatever directory the game happened to be started from.
//
// A directory that cannot be used is an error result with one line for the user, never an
// exception: the caller decides whether that stops a tool or sends the game to a memory store.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quintaro {

struct DirResult {
  std::filesystem::path dir;  // absolute; set when usable
  std::string error;          // one line, set when not
  // Set with the error when the directory is there and can be read but not written: `dir`
  // then names it, so what it holds can still be read.
  bool readOnly = false;
  explicit operator bool() const { return error.empty(); }
};

// Reads one environment variable; tests pass their own instead of touching the process's.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> SystemEnv(const char* name);

// `override` (from --data-dir) wins; else $XDG_DATA_HOME/quintaro; else ~/.local/share/quintaro
// (Windows: %APPDATA%\Quintaro).
// Resolve only names the directory; the other two also create it and check it is writable.
DirResult ResolveDataDir(const std::optional<std::filesystem::path>& override, const EnvLookup& env = SystemEnv);
DirResult DataDir(const std::optional<std::filesystem::path>& override, const EnvLookup& env = SystemEnv);
// $XDG_CACHE_HOME/quintaro, else ~/.cache/quintaro (Windows: %LOCALAPPDATA%\Quintaro\cache).
DirResult ResolveCacheDir(const EnvLookup& env = SystemEnv);
DirResult CacheDir(const EnvLookup& env = SystemEnv);

// The directory downloaded pictures go to: `cache` itself, or a "cache" folder of its own inside it
// when `cache` is the data directory or lies inside it, so no download ever sits beside the stores.
// Links are followed for the comparison as far as the paths exist.
std::filesystem::path CacheDirApartFrom(const std::filesystem::path& cache, const std::filesystem::path& data);

// Whether `name` is, or could be, one of the data directory's own files: the stores, their journals
// and the damaged copies kept aside (compared without regard to case, for case-blind filesystems).
bool IsDataFileName(std::string_view name);

// Creates `dir` (and its parents) when missing; an error when it is not a writable directory.
DirResult EnsureDirectory(const std::filesystem::path& dir, const char* what);

// Paths and UTF-8 text: std::filesystem::path is UTF-16 on Windows, and its narrow constructor
// there does not read UTF-8.
std::filesystem::path PathFromText(std::string_view utf8);
std::string PathText(const std::filesystem::path& path);

}  // namespace quintaro
