// The Windows half of DirLock. The build takes it only for Windows; the guard keeps a build
// that compiles every file from tripping over it.
#ifdef _WIN32
#include "platform/system/DirLock.h"

#include <windows.h>

#include <string>

namespace quintaro {

DirLock::Result DirLock::Take(const std::filesystem::path& dir) {
  Result r;
  // The system drops the lock when the process ends, however it ends: a killed game leaves none.
  const std::filesystem::path file = dir / "quintaro.lock";
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    r.error = "cannot lock data directory " + dir.string() + " (system error " + std::to_string(GetLastError()) + ")";
    return r;
  }
  OVERLAPPED at{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD err = GetLastError();
    CloseHandle(h);
    r.heldElsewhere = err == ERROR_LOCK_VIOLATION;
    r.error = r.heldElsewhere ? "another game is running on data directory " + dir.string()
                              : "cannot lock data directory " + dir.string() + " (system error " + std::to_string(err) + ")";
    return r;
  }
  r.lock.reset(new DirLock(reinterpret_cast<std::intptr_t>(h)));
  return r;
}

DirLock::~DirLock() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

bool DirLock::IsOwnDirectory(const std::filesystem::path& dir) {
  // The temporary directory is the user's own on Windows.
  std::error_code ec;
  return !std::filesystem::is_symlink(dir, ec) && std::filesystem::is_directory(dir, ec);
}

}  // namespace quintaro
#endif
