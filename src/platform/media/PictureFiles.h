// The system's half of writing and reading picture files (PictureFilesPosix.cpp,
// PictureFilesWindows.cpp): neither ever goes through a link.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quintaro {

// Writes `bytes` to a new file beside `target`, named after it with a random ending and created
// exclusively; `made` names it. False (with `error`, and no file left) when that fails.
bool WriteNewFileBeside(const std::filesystem::path& target, const std::vector<unsigned char>& bytes,
                        std::filesystem::path& made, std::string* error);

}  // namespace quintaro
