/*
 * Chooses the data and cache directories and checks that they can be used. The Resolve functions
 * give a path, which DataDir and CacheDir pass to EnsureDirectory; a failure travels back as the
 * message in the DirResult.
 */
#include "platform/Paths.h"

#include <system_error>

#include "platform/PathsSystem.h"

namespace quintaro {

namespace fs = std::filesystem;

DirResult ResolveDataDir(const std::optional<fs::path>& override, const EnvLookup& env) {
  if (override) {
    if (override->empty()) return {{}, "the data directory given is empty"};
    std::error_code ec;
    fs::path abs = fs::absolute(*override, ec);
    if (ec) return {{}, "cannot resolve data directory " + override->string() + ": " + ec.message()};
    // Dots are folded by text alone, without following links: /a/x/../b becomes /a/b.
    return {abs.lexically_normal(), {}};
  }
  return DefaultDataDir(env);
}

DirResult EnsureDirectory(const fs::path& dir, const char* what) {
  std::error_code ec;
  const auto status = fs::status(dir, ec);
  // Tested before ec, because status may set ec for a missing path too, and that case is to be
  // created, not refused.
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
    // A directory that can be read but not written returns both its path and the message, marked
    // readOnly; otherwise only the message comes back.
    if (IsReadable(dir)) {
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
  return DefaultCacheDir(env);
}

DirResult CacheDir(const EnvLookup& env) {
  DirResult r = ResolveCacheDir(env);
  if (!r) return r;
  return EnsureDirectory(r.dir, "cache directory");
}

}  // namespace quintaro
