// The SHA-256 of a file, for reports that name the exact program that made them.
#pragma once

#include <filesystem>
#include <string>

namespace quintaro {

// Lower-case hex; empty when the file cannot be read.
std::string FileSha256Hex(const std::filesystem::path& file);

}  // namespace quintaro
