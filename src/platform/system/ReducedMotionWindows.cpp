// The desktop's reduced-motion setting on Windows: "Show animations in Windows" (client-area
// animation), off when the player asked for less motion.
#include <windows.h>

#include "platform/system/System.h"

namespace quintaro {

std::optional<bool> SystemPrefersReducedMotion() {
  BOOL animate = TRUE;
  if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0)) return std::nullopt;
  return animate == FALSE;
}

}  // namespace quintaro
