#include "platform/Paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace quintaro {

namespace fs = std::filesystem;

namespace {

constexpr const char* APP_DIR = "quintaro";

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

DirResult ResolveDataDir(const std::optional<fs::path>& override, const EnvLookup& env) {
  if (override) {
    if (override->empty()) return {{}, "the data directory given is empty"};
    std::error_code ec;
    fs::path abs = fs::absolute(*override, ec);
    if (ec) return {{}, "cannot resolve data directory " + override->string() + ": " + ec.message()};
    return {abs.lexically_normal(), {}};
  }
  return FromXdg(env, "XDG_DATA_HOME", fs::path(".local") / "share", "data directory");
}

DirResult EnsureDirectory(const fs::path& dir, const char* what) {
  std::error_code ec;
  const auto status = fs::status(dir, ec);
  if (status.type() == fs::file_type::not_found) {
    fs::create_directories(dir, ec);
    if (ec) return {{}, std::string("cannot create ") + what + " " + dir.string() + ": " + ec.message()};
  } else if (ec) {
    return {{}, std::string("cannot use ") + what + " " + dir.string() + ": " + ec.message()};
  } else if (status.type() != fs::file_type::directory) {
    return {{}, std::string(what) + " " + dir.string() + " is not a directory"};
  }
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    DirResult r{{}, std::string(what) + " " + dir.string() + " is not writable: " + std::strerror(errno)};
    if (::access(dir.c_str(), R_OK | X_OK) == 0) {
      r.dir = dir;
      r.readOnly = true;
    }
    return r;
  }
  return {dir, {}};
}

DirResult DataDir(const std::optional<fs::path>& override, const EnvLookup& env) {
  DirResult r = ResolveDataDir(override, env);
  if (!r) return r;
  return EnsureDirectory(r.dir, "data directory");
}

DirResult ResolveCacheDir(const EnvLookup& env) {
  return FromXdg(env, "XDG_CACHE_HOME", ".cache", "cache directory");
}

DirResult CacheDir(const EnvLookup& env) {
  DirResult r = ResolveCacheDir(env);
  if (!r) return r;
  return EnsureDirectory(r.dir, "cache directory");
}

}  // namespace quintaro
