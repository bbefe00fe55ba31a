// The system's half of writing and reading picture files (PictureFilesPosix.cpp,
// PictureFilesWindows.cpp): neither ever goes through a link.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quintaro {

// Writes `bytes` to a new file beside `target`, named after it with a random ending and created
// exclusively; `made` names it. False (with `error`, and no file left) when that fails. The file is
// held (locked, or open for this process alone) while it is written.
bool WriteNewFileBeside(const std::filesystem::path& target, const std::vector<unsigned char>& bytes,
                        std::filesystem::path& made, std::string* error);

// Whether `name` is that of such a file: anything, then ".part-" and eight hex digits.
inline bool IsPartFileName(std::string_view name) {
  constexpr std::string_view mark = ".part-";
  if (name.size() < mark.size() + 8) return false;
  const std::string_view tail = name.substr(name.size() - 8);
  if (name.substr(name.size() - 8 - mark.size(), mark.size()) != mark) return false;
  for (const char c : tail)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Removes the files WriteNewFileBeside left in `dir` when a game was killed while writing them:
// plain files of that name that no running game holds and that have not been touched for a
// minute. Returns how many went.
int RemoveStalePictureParts(const std::filesystem::path& dir);

}  // namespace quintaro
