/* The baseline of the page's idle CPU figure: a bare SDL page that clears and presents a window
 * on every animation frame (60 per second), with nothing else to do. Resizable, as the game's
 * window is, so it takes the canvas's size from the page (the whole screen at its pixel density). */
#include <SDL.h>
#include <emscripten.h>

static SDL_Renderer* renderer;
static int frame;

static void Tick(void) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
  }
  SDL_SetRenderDrawColor(renderer, 20, 6, (Uint8)(frame++ & 63), 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  if (frame == 1) EM_ASM(window.quintaroFirstFrameAt = performance.now(););
}

int main(void) {
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 640, 1136, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  emscripten_set_main_loop(Tick, 0, 0);
  return 0;
}
