#include <emscripten/html5.h>

#include "platform/scene/SdlInternal.h"

namespace quintaro {

// SDL's browser display reports 96 per CSS pixel (a desktop monitor's inch); the banner network
// counts 160 per density-independent pixel, which is what a CSS pixel is. The canvas is sized in
// device pixels, so the density is the device pixel ratio.
float WindowScreenDpi(SDL_Window*) {
  const double ratio = emscripten_get_device_pixel_ratio();
  return static_cast<float>(160.0 * (ratio > 0 ? ratio : 1.0));
}

}  // namespace quintaro
