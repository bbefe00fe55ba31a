/*
 * Writes, reads and clears away picture files with POSIX calls. WriteNewFileBeside creates a
 * locked file under a random name, fills it and closes it, which also drops the lock; the caller
 * then moves it to its final name. RemoveStalePictureParts recognises leftovers by that name,
 * their age and the lock being free. Files are examined through the open descriptor, not by path,
 * so the checks and the reads concern the same file.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <filesystem>
#include <system_error>

#include "platform/media/PictureCodec.h"
#include "platform/media/PictureFiles.h"

namespace quintaro {

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// A new file beside `target`, named after it with a random ending, created exclusively and never
// through a link: -1 (with `error`) when none can be made.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& made, std::string* error) {
  std::random_device entropy;
  // Only a name already taken is worth another random ending; any other error would repeat, so it
  // ends the loop.
  for (int attempt = 0; attempt < 16; ++attempt) {
    char ending[24];
    std::snprintf(ending, sizeof ending, ".part-%08x", static_cast<unsigned>(entropy()));
    made = target;
    made += ending;
    const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      // Held while it is written: another game's start leaves it alone (RemoveStalePictureParts).
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  SetError(error, "cannot write " + made.string() + ": " + std::strerror(errno));
  return -1;
}

// write may take fewer bytes than asked, so the loop goes on from `done`; a call interrupted by a
// signal is repeated.
bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero return sets no errno, and the caller takes errno as the reason, so one is supplied.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteNewFileBeside(const std::filesystem::path& target, const std::vector<unsigned char>& bytes,
                        std::filesystem::path& made, std::string* error) {
  const int fd = CreateTemporaryBeside(target, made, error);
  if (fd < 0) return false;
  int failure = WriteAll(fd, bytes) ? 0 : errno;
  // Some file systems report a failed write only at close, so its result counts too. An earlier
  // write error keeps precedence.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0) return true;
  std::error_code ec;
  std::filesystem::remove(made, ec);
  SetError(error, "cannot write " + made.string() + ": " + std::strerror(failure));
  return false;
}

int RemoveStalePictureParts(const std::filesystem::path& dir) {
  std::error_code ec;
  int removed = 0;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::filesystem::path p = it->path();
    if (!IsPartFileName(p.filename().string())) continue;
    // O_NONBLOCK keeps a FIFO of a matching name from blocking the open until a writer appears.
    const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // The lock is tried last, and without waiting, so a writer's hold makes the file not stale.
    // The minute of age covers the moments when a live file has no lock: between its creation and
    // flock, and between close and the rename.
    const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                       st.st_mtime + 60 < std::time(nullptr) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale && ::unlink(p.c_str()) == 0) ++removed;
    ::close(fd);
  }
  return removed;
}

std::optional<std::string> ReadPictureFile(const std::filesystem::path& file, std::size_t limit, std::string* error) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, "cannot read " + file.string() + ": " + std::strerror(errno));
    return std::nullopt;
  }
  struct stat st {};
  std::optional<std::string> bytes;
  // The size comes from the open descriptor and is checked before the buffer is allocated. A file
  // of exactly `limit` bytes is accepted, and an empty one gives an empty string, not nullopt.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    SetError(error, file.string() + " is not a plain file");
  } else if (static_cast<std::uint64_t>(st.st_size) > limit) {
    SetError(error, file.string() + " is larger than a picture may be");
  } else {
    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    // Reads no more than the size found above, so a file that grows meanwhile cannot exceed
    // `limit`.
    while (done < data.size()) {
      const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // Drops the zero filling that was not overwritten when the file turned out shorter than its
    // size said.
    data.resize(done);
    bytes = std::move(data);
  }
  ::close(fd);
  return bytes;
}

}  // namespace quintaro
