#include "platform/Paths.h"

#include <unistd.h>

#include <cctype>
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

fs::path CacheDirApartFrom(const fs::path& cache, const fs::path& data) {
  auto resolved = [](const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(p, ec);
    return (ec ? p : r).lexically_normal();
  };
  const fs::path c = resolved(cache);
  const fs::path d = resolved(data);
  // `c` is `d` or inside it when every part of `d` starts `c`.
  auto ci = c.begin();
  for (auto di = d.begin(); di != d.end(); ++di, ++ci) {
    if (di->empty()) continue;  // the empty last part of a path ending in '/'
    if (ci == c.end() || *ci != *di) return cache;
  }
  return cache / "cache";
}

bool IsDataFileName(std::string_view name) {
  // Every file the data directory holds starts with one of these (with "-wal", "-shm", "-journal"
  // or ".broken-..." after it).
  static constexpr std::string_view STORES[] = {"prefs.sqlite", "games.db", "notifications.db"};
  for (const std::string_view store : STORES) {
    if (name.size() < store.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < store.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(name[i])) == store[i];
    if (same) return true;
  }
  return false;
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
