// The yardstick the game's own costs are measured against: a bare SDL program that opens a window
// of the game's size (shrunk to the display the same way), loads the cabinet picture and draws it
// letterboxed, presenting at 60 frames a second, with the same renderer the game would pick.
//
//   quintaro_bare_sdl PICTURE.png [--seconds S]
//
// With --seconds 0 (the default) it exits after the first presented frame, for start-up and
// memory figures; otherwise it presents for S seconds, for CPU figures. SDL_VIDEODRIVER=dummy runs
// it with no display.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quintaro_bare_sdl PICTURE.png [--seconds S]\n");
    return 2;
  }
  double seconds = 0;
  for (int i = 2; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--seconds") seconds = std::atof(argv[++i]);

  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "quintaro_bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  int w = 640, h = 1136;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    const float f = std::min({1.f, usable.w * 0.95f / w, usable.h * 0.92f / h});
    w = std::max(1, static_cast<int>(w * f));
    h = std::max(1, static_cast<int>(h * f));
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
                                  : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Surface* picture = IMG_Load(argv[1]);
  if (!renderer || !picture) {
    std::fprintf(stderr, "quintaro_bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
  const int pw = picture->w, ph = picture->h;
  SDL_FreeSurface(picture);

  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 start = SDL_GetPerformanceCounter();
  bool quit = false;
  do {
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
      if (ev.type == SDL_QUIT) quit = true;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const float ppu = std::min(static_cast<float>(ow) / pw, static_cast<float>(oh) / ph);
    const SDL_Rect dst{static_cast<int>((ow - pw * ppu) / 2), static_cast<int>((oh - ph * ppu) / 2),
                       static_cast<int>(pw * ppu), static_cast<int>(ph * ppu)};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    SDL_RenderPresent(renderer);
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / static_cast<double>(freq);
    if (spent < 1.0 / 60 - 0.001) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000.0));
  } while (!quit && static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(freq) < seconds);

  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
