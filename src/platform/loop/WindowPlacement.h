// The window's size, position and fullscreen state, kept between runs in a small text file in the
// data directory (not in the preference store: it is the desktop's business, not the game's).
//
//   width=540
//   height=960
//   x=371          (x and y only when the window had a known place)
//   y=52
//   fullscreen=0
//
// Size and position are those of the window when last not fullscreen, so leaving fullscreen next
// time lands where the player left it. A file that is missing or does not read as above is no
// error: the window opens at its default place. Writing replaces the file whole (a temporary file
// renamed over it), so a crash mid-write leaves the old one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quintaro {

struct WindowPlacement {
  int width = 0;
  int height = 0;
  std::optional<int> x;
  std::optional<int> y;
  bool fullscreen = false;
  bool operator==(const WindowPlacement&) const = default;
};

// Nothing when a line is malformed, a key repeats, or the size is missing or not positive.
std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text);
std::string FormatWindowPlacement(const WindowPlacement& p);

// Read only from a plain file of at most MAX_PLACEMENT_FILE bytes; anything else at that name is
// passed over with a line in the debug log.
inline constexpr std::uintmax_t MAX_PLACEMENT_FILE = 64 * 1024;
std::optional<WindowPlacement> LoadWindowPlacement(const std::filesystem::path& file);
// False when the file cannot be written (the window just is not remembered then).
bool SaveWindowPlacement(const std::filesystem::path& file, const WindowPlacement& p);

}  // namespace quintaro
