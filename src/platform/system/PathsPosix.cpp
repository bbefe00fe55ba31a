#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/system/Desktop.h"
#include "platform/system/PathsSystem.h"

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
  if (auto base = XdgBase(env, xdgName, homeRelative)) return {(*base / APP_DIR).lexically_normal(), {}};
  return {{}, std::string("no ") + what + ": neither " + xdgName + " nor HOME is set to an absolute path"};
}

}  // namespace

std::optional<fs::path> XdgBase(const EnvLookup& env, const char* xdgName, const fs::path& homeRelative) {
  if (auto base = AbsoluteFrom(env, xdgName)) return base->lexically_normal();
  if (auto home = AbsoluteFrom(env, "HOME")) return (*home / homeRelative).lexically_normal();
  return std::nullopt;
}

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

namespace {
// PRETTY_NAME of os-release, without its quotes.
std::string Distribution() {
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.starts_with("PRETTY_NAME=")) continue;
      std::string value = line.substr(12);
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      return value;
    }
  }
  return {};
}
}  // namespace

std::string SystemDescription() {
  utsname u{};
  std::string out = "unknown system";
  if (::uname(&u) == 0) out = std::string(u.sysname) + " " + u.release + " " + u.machine;
  const std::string distribution = Distribution();
  if (!distribution.empty()) out += " (" + distribution + ")";
  return out;
}

}  // namespace quintaro
