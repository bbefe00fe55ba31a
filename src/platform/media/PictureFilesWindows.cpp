// Windows: files are opened by their UTF-16 names, new ones with CREATE_NEW (which fails on any
// name that exists, a link included), existing ones without following a reparse point.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/media/PictureCodec.h"
#include "platform/media/PictureFiles.h"

namespace quintaro {

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string SystemMessage(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

}  // namespace

// Tries up to 16 random names, writes through the handle that created the file, and removes the
// file if writing or closing fails. On success the file is closed and `made` is ready for the
// caller to rename.
bool WriteNewFileBeside(const std::filesystem::path& target, const std::vector<unsigned char>& bytes,
                        std::filesystem::path& made, std::string* error) {
  std::random_device entropy;
  HANDLE h = INVALID_HANDLE_VALUE;
  DWORD failure = 0;
  for (int attempt = 0; attempt < 16 && h == INVALID_HANDLE_VALUE; ++attempt) {
    char ending[24];
    // Eight lowercase hex digits, padded with zeros, are what IsPartFileName looks for: 0x1a2b
    // becomes ".part-00001a2b". A change here must be made there as well.
    std::snprintf(ending, sizeof ending, ".part-%08x", static_cast<unsigned>(entropy()));
    made = target;
    made += ending;
    // Share mode 0 refuses other opens until the handle is closed, deletion included;
    // RemoveStalePictureParts relies on this in place of a lock.
    h = CreateFileW(made.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Goes back to 0 on success, so a name collision in an earlier attempt does not stop the write
    // loop below.
    failure = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (failure != 0 && failure != ERROR_FILE_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) {
    SetError(error, "cannot write " + made.string() + ": " + SystemMessage(failure));
    return false;
  }
  std::size_t done = 0;
  while (failure == 0 && done < bytes.size()) {
    DWORD n = 0;
    // WriteFile takes a 32-bit count, so the data goes out in pieces of at most 1 MiB: 2.5 MiB
    // takes three calls when each is written whole.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (!WriteFile(h, bytes.data() + done, chunk, &n, nullptr) || n == 0) failure = GetLastError();
    done += n;
  }
  // The handle must be closed before the removal below, since its share mode would block that too.
  // The first failure is the one reported.
  if (!CloseHandle(h) && failure == 0) failure = GetLastError();
  if (failure == 0) return true;
  std::error_code ec;
  std::filesystem::remove(made, ec);
  SetError(error, "cannot write " + made.string() + ": " + SystemMessage(failure));
  return false;
}

int RemoveStalePictureParts(const std::filesystem::path& dir) {
  // A file being written is open for its writer alone: it cannot be deleted then.
  std::error_code ec;
  int removed = 0;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::filesystem::path p = it->path();
    std::error_code fe;
    // is_regular_file follows links, so a link to a plain file would pass it; is_symlink rules
    // that out.
    if (!IsPartFileName(p.filename().string()) || !it->is_regular_file(fe) || it->is_symlink(fe)) continue;
    const auto written = std::filesystem::last_write_time(p, fe);
    // The minute spares a file that its writer has closed but not yet renamed, when no open handle
    // protects it any more.
    if (fe || written + std::chrono::minutes(1) > now) continue;
    // Fails while a writer still has the file open, and such a file is not counted.
    if (DeleteFileW(p.c_str())) ++removed;
  }
  return removed;
}

std::optional<std::string> ReadPictureFile(const std::filesystem::path& file, std::size_t limit, std::string* error) {
  // With FILE_FLAG_OPEN_REPARSE_POINT a link is opened itself and not its target, so the attribute
  // check below can see it and refuse it. Sharing for reading alone keeps others from opening the
  // file for writing during the read.
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    SetError(error, "cannot read " + file.string() + ": " + SystemMessage(GetLastError()));
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  std::optional<std::string> bytes;
  if (!GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    SetError(error, file.string() + " is not a plain file");
  } else if (const std::uint64_t length = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
             length > limit) {
    SetError(error, file.string() + " is larger than a picture may be");
  } else {
    std::string data(static_cast<std::size_t>(length), '\0');
    std::size_t done = 0;
    // Stops at the length measured above, which is already within `limit`.
    while (done < data.size()) {
      DWORD n = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 20));
      if (!ReadFile(h, data.data() + done, chunk, &n, nullptr) || n == 0) break;
      done += n;
    }
    // Cuts the string to the bytes that arrived, so no zero filling is passed on as picture data.
    data.resize(done);
    bytes = std::move(data);
  }
  CloseHandle(h);
  return bytes;
}

}  // namespace quintaro
