// One game per data directory. The lock is on the directory itself, so a read-only directory
// can be held too, and it belongs to the open descriptor: a killed game leaves no stale lock.
// POSIX systems flock the directory (DirLockPosix.cpp); Windows, which cannot lock a directory
// handle, holds a byte-range lock on a file kept in it (DirLockWindows.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace quintaro {

class DirLock {
 public:
  struct Result {
    std::unique_ptr<DirLock> lock;  // set when taken
    bool heldElsewhere = false;     // another process holds it
    std::string error;              // one line when not taken
  };
  // Takes the lock on `dir` (which must exist) without waiting.
  static Result Take(const std::filesystem::path& dir);
  // Removes, with everything in them, the directories of this user under `base` whose names start
  // with `prefix` and whose lock nobody holds: those a killed game left behind (a game holds the
  // lock of each such directory it uses). Links are never followed. Returns how many went.
  static int RemoveUnheld(const std::filesystem::path& base, std::string_view prefix) {
    std::error_code ec;
    int removed = 0;
    for (auto it = std::filesystem::directory_iterator(base, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
      const std::filesystem::path dir = it->path();
      if (!dir.filename().string().starts_with(prefix) || !IsOwnDirectory(dir)) continue;
      if (!Take(dir).lock) continue;  // a running game's, or not ours to judge
      std::error_code gone;
      if (std::filesystem::remove_all(dir, gone) > 0 && !gone) ++removed;
    }
    return removed;
  }

  // A directory itself (not a link to one), of this user.
  static bool IsOwnDirectory(const std::filesystem::path& dir);

  ~DirLock();
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;

 private:
  explicit DirLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;  // the system's descriptor or handle
};

}  // namespace quintaro
