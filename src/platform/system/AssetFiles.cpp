/*
 * Turns extensionless resource paths into files on disk and reads the table of 9-slice borders. A
 * path's prefix picks its kind, the kind picks a list of extensions, and FindResourceFile probes
 * them under the root; FirstMissingResource runs that same probe over a whole list. LoadSliceTable
 * reads a file and hands its text to ParseSliceTable. The functions keep no state between calls,
 * and failures come back as empty optionals.
 */
#include "platform/system/AssetFiles.h"

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace quintaro {

namespace {
constexpr std::array<std::string_view, 2> IMAGE_EXTENSIONS = {".png", ".jpg"};
constexpr std::array<std::string_view, 2> FONT_EXTENSIONS = {".ttf", ".otf"};
constexpr std::array<std::string_view, 2> SOUND_EXTENSIONS = {".wav", ".ogg"};

// Splits a line at runs of blanks and tabs. The views point into the caller's text, so they last
// only as long as it does.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// from_chars takes no leading blank or plus sign and reports overflow. Requiring it to stop at the
// end also turns down "12px", which would otherwise read as 12.
bool ParsePixels(std::string_view s, int& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}
}  // namespace

ResourceKind ResourceKindOf(std::string_view path) {
  if (path.starts_with("Fonts/")) return ResourceKind::Font;
  if (path.starts_with("Sounds/")) return ResourceKind::Sound;
  return ResourceKind::Image;
}

std::span<const std::string_view> ResourceExtensions(ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Font: return FONT_EXTENSIONS;
    case ResourceKind::Sound: return SOUND_EXTENSIONS;
    case ResourceKind::Image: break;
  }
  return IMAGE_EXTENSIONS;
}

std::optional<std::filesystem::path> FindResourceFile(const std::filesystem::path& root, std::string_view path) {
  if (path.empty()) return std::nullopt;
  for (std::string_view ext : ResourceExtensions(ResourceKindOf(path))) {
    // The extension is appended rather than replaced, so a dot in the name survives: "Images/a.b"
    // is tried as "Images/a.b.png", then "Images/a.b.jpg".
    std::filesystem::path candidate = root / (std::string(path) + std::string(ext));
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::filesystem::path ChooseResourceRoot(const std::optional<std::string>& fromEnv,
                                         const std::filesystem::path& installed,
                                         const std::filesystem::path& buildTree) {
  // The override is taken as given, without checking that the directory exists.
  if (fromEnv && !fromEnv->empty()) return *fromEnv;
  std::error_code ec;
  if (!installed.empty() && std::filesystem::is_directory(installed, ec)) return installed.lexically_normal();
  // An installed program whose tree is gone is told about its own tree, not a build that is not there.
  if (!installed.empty() && !std::filesystem::is_directory(buildTree, ec)) return installed.lexically_normal();
  return buildTree;
}

std::optional<std::string> FirstMissingResource(const std::filesystem::path& root,
                                                std::span<const std::string> paths) {
  for (const std::string& path : paths) {
    std::error_code ec;
    if (FindResourceFile(root, path) || std::filesystem::is_regular_file(root / path, ec)) continue;
    return path;
  }
  return std::nullopt;
}

std::optional<SliceTable> ParseSliceTable(std::string_view text, std::string* error) {
  SliceTable table;
  int number = 0;
  auto fail = [&](const std::string& why) -> std::optional<SliceTable> {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  while (!text.empty()) {
    // Skipped lines count too, so the number in an error matches the line in the file.
    ++number;
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // Without this, a CRLF file would leave the carriage return on the last number, and
    // ParsePixels would refuse it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> f = Fields(line);
    if (f.empty() || f[0].starts_with('#')) continue;
    // A '#' opens a comment only at the start of the first field; after the five fields it makes a
    // sixth and the table is refused.
    if (f.size() != 5) return fail("expected NAME LEFT TOP RIGHT BOTTOM");
    SliceBorder b;
    if (!ParsePixels(f[1], b.left) || !ParsePixels(f[2], b.top) || !ParsePixels(f[3], b.right) ||
        !ParsePixels(f[4], b.bottom))
      return fail("borders must be non-negative whole numbers");
    if (!table.emplace(std::string(f[0]), b).second) return fail("\"" + std::string(f[0]) + "\" listed twice");
  }
  return table;
}

std::optional<SliceTable> LoadSliceTable(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseSliceTable(text.str(), error);
}

}  // namespace quintaro
