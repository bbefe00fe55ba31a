/*
 * Answers the system-specific path questions from environment lookups and access(). A default
 * directory comes from an absolute XDG variable, else from an absolute HOME plus the usual
 * subfolders, else it is an error line. These lookups go through the EnvLookup passed in, and
 * nothing here creates a directory.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/system/Desktop.h"
#include "platform/system/PathsSystem.h"

namespace quintaro {

namespace fs = std::filesystem;

namespace {

constexpr const char* APP_DIR = "quintaro";

// Unset, empty and relative values all give nullopt, so FromXdg simply moves on: with
// XDG_CACHE_HOME=tmp, HOME is tried next.
std::optional<fs::path> AbsoluteFrom(const EnvLookup& env, const char* name) {
  const auto value = env(name);
  if (!value || value->empty()) return std::nullopt;
  fs::path p(*value);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

DirResult FromXdg(const EnvLookup& env, const char* xdgName, const fs::path& homeRelative, const char* what) {
  if (auto base = AbsoluteFrom(env, xdgName)) return {(*base / APP_DIR).lexically_normal(), {}};
  if (auto home = AbsoluteFrom(env, "HOME")) return {(*home / homeRelative / APP_DIR).lexically_normal(), {}};
  return {{}, std::string("no ") + what + ": neither " + xdgName + " nor HOME is set to an absolute path"};
}

}  // namespace

std::optional<std::string> SystemEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

DirResult DefaultDataDir(const EnvLookup& env) {
  return FromXdg(env, "XDG_DATA_HOME", fs::path(".local") / "share", "data directory");
}

DirResult DefaultCacheDir(const EnvLookup& env) { return FromXdg(env, "XDG_CACHE_HOME", ".cache", "cache directory"); }

std::optional<std::string> NotWritable(const fs::path& dir) {
  // Creating an entry in a directory needs search permission (X_OK) as well as write permission.
  // errno is turned into text at once, before another call can change it.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return std::string(std::strerror(errno));
  return std::nullopt;
}

bool IsReadable(const fs::path& dir) { return ::access(dir.c_str(), R_OK | X_OK) == 0; }

fs::path PathFromText(std::string_view utf8) { return fs::path(utf8); }
std::string PathText(const fs::path& path) { return path.string(); }

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

}  // namespace quintaro
