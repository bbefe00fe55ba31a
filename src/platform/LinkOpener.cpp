/*
 * Passes a link to SDL_OpenURL and reports whether SDL accepted it.
 */
#include "platform/LinkOpener.h"

#include <string>

#include <SDL.h>

namespace quintaro {

bool OpenLinkWithSystem(std::string_view link) {
  const std::string text(link);
  return SDL_OpenURL(text.c_str()) == 0;
}

}  // namespace quintaro
