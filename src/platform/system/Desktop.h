// What a desktop game needs from its surroundings before any window opens: a real display, a way
// to tell a player who launched it from a menu why it cannot start, and where its own executable
// lives (the installed resource tree is found from there).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quintaro {

// SDL picks its offscreen or dummy video driver when no display answers; a windowed game would
// then run unseen. Such a driver is accepted only when `requested` (SDL_VIDEODRIVER) names it.
bool IsRefusedVideoDriver(std::string_view driver, const std::optional<std::string>& requested);

// Starts the video subsystem for a window (it stays started for the process). Nothing when a
// display is there; otherwise the one line to print, starting with "no display".
std::optional<std::string> OpenDisplay();

// A modal error box, for failures at start that a player must see. Shown only once OpenDisplay
// succeeded on a real display; elsewhere (headless, no display, a named dummy driver) nothing.
void ShowErrorBox(const std::string& title, const std::string& text);

// The running executable's own path (/proc/self/exe; on Windows the module's file name); empty
// when the system does not say.
std::filesystem::path ExecutablePath();

}  // namespace quintaro
