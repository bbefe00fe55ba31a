/*
 * Starts SDL's video subsystem and decides whether the driver it chose can show anything to a
 * player. A driver without a display counts as a failure unless the environment asked for it by
 * name. The outcome is kept in one flag, so error boxes appear only after OpenDisplay has found a
 * real display.
 */
#include "platform/system/Desktop.h"

#include <SDL.h>

#include <cctype>

#include "platform/system/Paths.h"

namespace quintaro {

namespace {
// Set only at the successful end of OpenDisplay; until then ShowErrorBox does nothing.
bool g_realDisplay = false;

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool IsDisplaylessDriver(std::string_view driver) { return SameName(driver, "offscreen") || SameName(driver, "dummy"); }
}  // namespace

bool IsRefusedVideoDriver(std::string_view driver, const std::optional<std::string>& requested) {
  if (!IsDisplaylessDriver(driver)) return false;
  if (!requested) return true;
  // SDL takes a comma-separated list of drivers to try.
  std::string_view list = *requested;
  // For "x11, dummy" the names tried are "x11" and then "dummy", so the dummy driver is accepted.
  // A list that names only other drivers leaves it refused.
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
    if (SameName(name, driver)) return false;
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return true;
}

std::optional<std::string> OpenDisplay() {
  constexpr const char* HINT = "set DISPLAY or WAYLAND_DISPLAY to a running display";
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return std::string("no display: ") + SDL_GetError() + " (" + HINT + ")";
  const char* driver = SDL_GetCurrentVideoDriver();
  if (IsRefusedVideoDriver(driver ? driver : "", SystemEnv("SDL_VIDEODRIVER"))) {
    // Undoes the successful init above, so a refused driver does not stay running.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return std::string("no display (") + HINT + ", or SDL_VIDEODRIVER=dummy to play unseen)";
  }
  // A driver accepted by name is still not a real display, and neither is a null driver name.
  g_realDisplay = driver && !IsDisplaylessDriver(driver);
  return std::nullopt;
}

void ShowErrorBox(const std::string& title, const std::string& text) {
  if (!g_realDisplay) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

}  // namespace quintaro
