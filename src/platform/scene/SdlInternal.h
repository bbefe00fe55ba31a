// Private to src/platform: the SDL-side definitions behind the public handles (pictures, text
// renderings, fonts) shared by the resource loader, the label layout and the renderer.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Label.h"
#include "platform/scene/Sprite.h"

namespace quintaro {

// Pixels are ARGB8888 with straight alpha: the format the software renderer blits fastest.
inline constexpr Uint32 PIXEL_FORMAT = SDL_PIXELFORMAT_ARGB8888;

struct Sprite::Data {
  SDL_Surface* surface = nullptr;
  std::string name;
  SliceBorders borders;
  bool opaque = false;  // every pixel fully opaque: may be copied without blending
  // Rectangles holding every pixel that is not fully transparent (the renderer finds them the
  // first time it blends the picture): blending the rest changes nothing.
  std::vector<SDL_Rect> inked;
  bool inkedKnown = false;
  ~Data() {
    if (surface) SDL_FreeSurface(surface);
  }
};

// The dots per inch of the window's screen as the banner network counts them (160 for each
// density-independent pixel), 0 when unknown. The desktop asks the display; the page
// (ScreenDpiWeb.cpp) counts a CSS pixel as one density-independent pixel, as a phone's browser does.
float WindowScreenDpi(SDL_Window* window);

// Takes ownership of any surface, converts it to PIXEL_FORMAT; null on failure.
std::shared_ptr<Sprite::Data> MakeSpriteData(SDL_Surface* loaded, std::string name);

// Rectangles (a few, not overlapping) that hold every pixel of a PIXEL_FORMAT surface whose alpha is
// not 0; none for a surface that is all transparent.
std::vector<SDL_Rect> FindInked(SDL_Surface* s);

struct Label::Raster {
  SDL_Surface* surface = nullptr;  // null: nothing to draw (no font, empty text)
  float pixelsPerUnit = 0;         // density it was made for
  Vec2 size;                       // node size it was made for (design units)
  int drawnSize = 0;               // font size after best fit
  int padPx = 0;                   // the surface extends this far beyond the rectangle on each side
  std::vector<SDL_Rect> inked;     // the part of the surface that is not fully transparent (one box or none)
  std::uint64_t version = 0;       // bumps on every rasterisation (the renderer re-uploads)
  std::shared_ptr<int> life = std::make_shared<int>(0);
  ~Raster() {
    if (surface) SDL_FreeSurface(surface);
  }
};

// A font file opened at a pixel size; cached for the process. Null when the file is missing or broken.
TTF_Font* GetFont(const std::string& file, int pixelSize);
bool EnsureTtf();

}  // namespace quintaro
