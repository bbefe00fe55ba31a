/*
 * Turns a window placement into key=value text and back, and moves that text to and from disk.
 * Loading checks the file's type and size before opening it, then hands the bytes to the parser,
 * which accepts the text as a whole or not at all. Saving writes the formatted text under a
 * neighbouring name first and renames it into place.
 */
#include "platform/loop/WindowPlacement.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "platform/scene/DebugLog.h"

namespace quintaro {

namespace {
// Parsing must use up the whole string: "540px" stops at the p and fails the end check, and a
// number too big for int fails through ec.
bool ParseInt(std::string_view s, int& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}
}  // namespace

std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text) {
  WindowPlacement p;
  std::set<std::string, std::less<>> seen;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, eq);
    int value = 0;
    // Checked before the key is looked at, so an unknown key must hold an integer and appear only
    // once too.
    if (!ParseInt(line.substr(eq + 1), value) || !seen.emplace(key).second) return std::nullopt;
    if (key == "width") {
      p.width = value;
    } else if (key == "height") {
      p.height = value;
    } else if (key == "x") {
      p.x = value;
    } else if (key == "y") {
      p.y = value;
    } else if (key == "fullscreen") {
      if (value != 0 && value != 1) return std::nullopt;
      p.fullscreen = value == 1;
    }  // other keys: left by a later version, skipped
  }
  // A position needs both halves: x=371 without a y rejects the whole text. Negative positions
  // pass.
  if (p.width <= 0 || p.height <= 0 || p.x.has_value() != p.y.has_value()) return std::nullopt;
  return p;
}

std::string FormatWindowPlacement(const WindowPlacement& p) {
  std::string s = "width=" + std::to_string(p.width) + "\nheight=" + std::to_string(p.height) + "\n";
  // Half a position is left out, as the parser would refuse it.
  if (p.x && p.y) s += "x=" + std::to_string(*p.x) + "\ny=" + std::to_string(*p.y) + "\n";
  s += std::string("fullscreen=") + (p.fullscreen ? "1" : "0") + "\n";
  return s;
}

std::optional<WindowPlacement> LoadWindowPlacement(const std::filesystem::path& file) {
  // Only a plain file is read, and only a small one: a device, a pipe (which would block the
  // start) or something huge put in its place is passed over.
  std::error_code ec;
  const auto st = std::filesystem::status(file, ec);
  if (ec || st.type() == std::filesystem::file_type::not_found) return std::nullopt;
  auto passOver = [&](const char* why) {
    DebugLog(file.string() + " " + why + "; the window opens at its default place");
    return std::nullopt;
  };
  if (st.type() != std::filesystem::file_type::regular) return passOver("is not a plain file");
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > MAX_PLACEMENT_FILE) return passOver("is too large");
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // Room for one byte over the limit: a read that fills all 65537 shows the file is too large.
  std::string text(MAX_PLACEMENT_FILE + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > MAX_PLACEMENT_FILE) return passOver("is too large");  // it grew meanwhile
  return ParseWindowPlacement(text);
}

bool SaveWindowPlacement(const std::filesystem::path& file, const WindowPlacement& p) {
  std::filesystem::path tmp = file;
  tmp += ".part";
  {
    // The block closes the stream before the rename below.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << FormatWindowPlacement(p);
    out.flush();
    // Flushing first brings write errors out here, while the old file is still untouched.
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (!ec) return true;
  std::filesystem::remove(tmp, ec);
  return false;
}

}  // namespace quintaro
