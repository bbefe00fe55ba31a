// Windows: the data folder is %APPDATA%\Quintaro, the cache %LOCALAPPDATA%\Quintaro\cache. Text
// crosses into the system as UTF-16 and comes back as UTF-8.
#include <windows.h>

#include <cstdlib>
#include <system_error>

#include "platform/system/Desktop.h"
#include "platform/system/PathsSystem.h"

namespace quintaro {

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* APP_DIR = L"Quintaro";

// The first call has no output buffer and only returns the length in UTF-16 units; the second
// fills a string of that size. Passing the input length means no terminator is counted. Empty
// input returns early because the API treats a zero length as an error.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The same two passes in reverse. The size has to be asked for: "é" is one UTF-16 unit but two
// UTF-8 bytes.
std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// There is no second variable to fall back on: an unset, empty or relative value ends in the
// error.
DirResult Under(const EnvLookup& env, const char* name, const fs::path& below, const char* what) {
  const auto value = env(name);
  if (value && !value->empty()) {
    fs::path base = PathFromText(*value);
    if (base.is_absolute()) return {(base / below).lexically_normal(), {}};
  }
  return {{}, std::string("no ") + what + ": " + name + " is not set to an absolute path"};
}

}  // namespace

std::optional<std::string> SystemEnv(const char* name) {
  // The wide lookup keeps characters that the narrow one would lose to the process's code page.
  const wchar_t* v = _wgetenv(Wide(name).c_str());
  if (!v) return std::nullopt;
  return Narrow(v);
}

DirResult DefaultDataDir(const EnvLookup& env) { return Under(env, "APPDATA", APP_DIR, "data directory"); }

DirResult DefaultCacheDir(const EnvLookup& env) {
  return Under(env, "LOCALAPPDATA", fs::path(APP_DIR) / L"cache", "cache directory");
}

std::optional<std::string> NotWritable(const fs::path& dir) {
  // Access rights on Windows are lists the mode bits do not show: ask by making a file.
  const fs::path probe = dir / L".quintaro-write-test";
  // CREATE_ALWAYS replaces a probe left from before, and FILE_FLAG_DELETE_ON_CLOSE removes this
  // one at CloseHandle, so success leaves no file behind.
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::system_category().message(static_cast<int>(GetLastError()));
  CloseHandle(h);
  return std::nullopt;
}

bool IsReadable(const fs::path& dir) {
  std::error_code ec;
  // Opening the listing is the test itself; with ec, a refusal is reported there and not thrown.
  fs::directory_iterator it(dir, ec);
  return !ec;
}

fs::path PathFromText(std::string_view utf8) { return fs::path(Wide(utf8)); }
std::string PathText(const fs::path& path) { return Narrow(path.native()); }

std::filesystem::path ExecutablePath() {
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the path was cut off: at 260 the buffer doubles to
    // 520 and the call is repeated. A smaller result is the length without the terminator.
    if (n < exe.size()) {
      exe.resize(n);
      return fs::path(exe);
    }
    exe.resize(exe.size() * 2);
  }
}

}  // namespace quintaro
