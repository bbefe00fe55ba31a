#include "platform/system/DirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace quintaro {

DirLock::Result DirLock::Take(const std::filesystem::path& dir) {
  Result r;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    r.error = "cannot open data directory " + dir.string() + ": " + std::strerror(errno);
    return r;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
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

int DirLock::RemoveUnheld(const std::filesystem::path& base, std::string_view prefix) {
  std::error_code ec;
  int removed = 0;
  for (auto it = std::filesystem::directory_iterator(base, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::filesystem::path dir = it->path();
    if (!dir.filename().string().starts_with(prefix)) continue;
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    Result taken = Take(dir);
    if (!taken.lock) continue;  // a running game's, or not ours to judge
    std::error_code gone;
    if (std::filesystem::remove_all(dir, gone) > 0 && !gone) ++removed;
  }
  return removed;
}

}  // namespace quintaro
