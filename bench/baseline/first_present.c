/* Preloaded into a program under measurement (LD_PRELOAD): the first SDL_RenderPresent writes the
 * CLOCK_MONOTONIC time, in nanoseconds, to the file named by QUINTARO_FIRST_PRESENT_FILE, then
 * presents as usual. Start-up to the first presented frame is that time less the launch time,
 * measured the same way for the game and the bare SDL program. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

struct SDL_Renderer;

void SDL_RenderPresent(struct SDL_Renderer* renderer) {
  static int presented = 0;
  static void (*real)(struct SDL_Renderer*) = NULL;
  if (!real) real = (void (*)(struct SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  if (real) real(renderer);
  if (!presented) {
    presented = 1;
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    const char* file = getenv("QUINTARO_FIRST_PRESENT_FILE");
    FILE* f = file ? fopen(file, "w") : NULL;
    if (f) {
      fprintf(f, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
      fclose(f);
    }
  }
}
