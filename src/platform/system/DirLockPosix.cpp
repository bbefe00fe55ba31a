/*
 * Holds a directory through an exclusive flock on its open descriptor, which the DirLock object
 * owns from Take until its destructor closes it.
 */
#include "platform/system/DirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quintaro {

DirLock::Result DirLock::Take(const std::filesystem::path& dir) {
  Result r;
  // O_CLOEXEC keeps a spawned program from inheriting the descriptor and so prolonging the lock.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    r.error = "cannot open data directory " + dir.string() + ": " + std::strerror(errno);
    return r;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first because close may change errno.
    const int err = errno;
    ::close(fd);
    r.heldElsewhere = err == EWOULDBLOCK;
    r.error = r.heldElsewhere ? "another game is running on data directory " + dir.string()
                              : "cannot lock data directory " + dir.string() + ": " + std::strerror(err);
    return r;
  }
  r.lock.reset(new DirLock(fd));
  return r;
}

DirLock::~DirLock() { ::close(static_cast<int>(handle_)); }

bool DirLock::IsOwnDirectory(const std::filesystem::path& dir) {
  // lstat looks at a link itself, so a link to a directory fails the S_ISDIR test.
  struct stat st {};
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace quintaro
