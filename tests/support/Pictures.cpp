#include "support/Pictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/TempDir.h"

namespace quintaro::test {

namespace {

std::string Make(int width, int height, bool png) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) throw std::runtime_error(SDL_GetError());
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 30, 40, 255));
  SDL_Rect half{0, 0, width / 2, height / 2};
  SDL_FillRect(s, &half, SDL_MapRGBA(s->format, 20, 40, 220, 255));
  TempDir dir("quintaro-pic");
  const auto file = dir / (png ? "p.png" : "p.jpg");
  const int rc = png ? IMG_SavePNG(s, file.string().c_str()) : IMG_SaveJPG(s, file.string().c_str(), 90);
  SDL_FreeSurface(s);
  if (rc != 0) throw std::runtime_error(IMG_GetError());
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::string MakePng(int width, int height) { return Make(width, height, true); }
std::string MakeJpeg(int width, int height) { return Make(width, height, false); }

}  // namespace quintaro::test
