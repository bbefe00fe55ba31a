/*
 * Reads the diagonal DPI of the window's display from SDL; 0 on failure.
 */
#include "platform/scene/SdlInternal.h"

namespace quintaro {

float WindowScreenDpi(SDL_Window* window) {
  float ddpi = 0;
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, nullptr, nullptr) != 0) return 0;
  return ddpi;
}

}  // namespace quintaro
