// One game per data directory. The lock is on the directory itself, so a read-only directory
// can be held too, and it belongs to the open descriptor: a killed game leaves no stale lock.
// POSIX systems flock the directory (DirLockPosix.cpp); Windows, which cannot lock a directory
// handle, holds a byte-range lock on a file kept in it (DirLockWindows.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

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

  ~DirLock();
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;

 private:
  explicit DirLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;  // the system's descriptor or handle
};

}  // namespace quintaro
