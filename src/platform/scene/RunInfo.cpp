#include "platform/scene/RunInfo.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/utsname.h>
#endif

#include <fstream>
#include <string>

#include "platform/scene/DebugLog.h"
#include "platform/system/Paths.h"

namespace quintaro {

namespace {

#ifndef _WIN32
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
#endif

}  // namespace

std::string SystemDescription() {
#ifdef _WIN32
  // GetVersionEx reports what the manifest declares; the kernel's own call says what runs.
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  std::string out = "Windows";
  if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll"))
    if (auto get = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion"))))
      if (get(&info) == 0)
        out += " " + std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + " build " +
               std::to_string(info.dwBuildNumber);
  return out;
#else
  utsname u{};
  std::string out = "unknown system";
  if (::uname(&u) == 0) out = std::string(u.sysname) + " " + u.release + " " + u.machine;
  const std::string distribution = Distribution();
  if (!distribution.empty()) out += " (" + distribution + ")";
  return out;
#endif
}

void LogRunStart(std::string_view what, const std::filesystem::path& dataDir, std::string_view store) {
  std::string line = "run: Quintaro " QUINTARO_VERSION " ";
  line += what;
  line += "; system " + SystemDescription();
  line += "; data dir " + (dataDir.empty() ? std::string("none (nothing is kept)") : PathText(dataDir));
  line += "; store ";
  line += store;
  DebugLog(line);
}

}  // namespace quintaro
