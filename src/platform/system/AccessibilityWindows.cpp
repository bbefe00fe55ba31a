// What Windows tells about the player's needs: the reduced-motion setting, "Show animations in
// Windows" (client-area animation), off when the player asked for less motion.
#include <windows.h>

#include <string_view>

#include "platform/system/System.h"

namespace quintaro {

std::optional<bool> SystemPrefersReducedMotion() {
  BOOL animate = TRUE;
  if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0)) return std::nullopt;
  return animate == FALSE;
}

// Windows: nothing is said (the game draws its own window, without an accessibility tree).
void SystemAnnounce(std::string_view) {}

}  // namespace quintaro
