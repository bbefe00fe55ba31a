/*
 * Settles where data and cache live, then makes sure each directory exists and can be used. The
 * Resolve functions only work out a path; DataDir and CacheDir pass that path to EnsureDirectory,
 * which may create it. Failures come back as text in the DirResult.
 */
#include "platform/system/Paths.h"

#include <cctype>
#include <system_error>

#include "platform/system/PathsSystem.h"

namespace quintaro {

namespace fs = std::filesystem;

DirResult ResolveDataDir(const std::optional<fs::path>& override, const EnvLookup& env) {
  if (override) {
    if (override->empty()) return {{}, "the data directory given is empty"};
    std::error_code ec;
    // A relative override is taken from the current directory, then "." and ".." parts are folded
    // by text alone, without following links.
    fs::path abs = fs::absolute(*override, ec);
    if (ec) return {{}, "cannot resolve data directory " + override->string() + ": " + ec.message()};
    return {abs.lexically_normal(), {}};
  }
  return DefaultDataDir(env);
}

DirResult EnsureDirectory(const fs::path& dir, const char* what) {
  std::error_code ec;
  const auto status = fs::status(dir, ec);
  // Tested before `ec`, since a missing path can set the error code too and is the one case to
  // create.
  if (status.type() == fs::file_type::not_found) {
    fs::create_directories(dir, ec);
    if (ec) return {{}, std::string("cannot create ") + what + " " + dir.string() + ": " + ec.message()};
  } else if (ec) {
    return {{}, std::string("cannot use ") + what + " " + dir.string() + ": " + ec.message()};
  } else if (status.type() != fs::file_type::directory) {
    return {{}, std::string(what) + " " + dir.string() + " is not a directory"};
  }
  if (auto why = NotWritable(dir)) {
    DirResult r{{}, std::string(what) + " " + dir.string() + " is not writable: " + *why};
    // A readable but unwritable directory returns both its path and the error text, so the caller
    // can choose to go on read-only.
    if (IsReadable(dir)) {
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
    // Resolves links in the part of the path that exists, so two spellings of one place compare
    // equal.
    fs::path r = fs::weakly_canonical(p, ec);
    return (ec ? p : r).lexically_normal();
  };
  const fs::path c = resolved(cache);
  const fs::path d = resolved(data);
  // `c` is `d` or inside it when every part of `d` starts `c`.
  auto ci = c.begin();
  // Whole parts are compared, not characters: with data in /a/q, a cache at /a/qq is returned
  // unchanged, while /a/q/tmp becomes /a/q/tmp/cache.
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
  return DefaultCacheDir(env);
}

DirResult CacheDir(const EnvLookup& env) {
  DirResult r = ResolveCacheDir(env);
  if (!r) return r;
  return EnsureDirectory(r.dir, "cache directory");
}

}  // namespace quintaro
