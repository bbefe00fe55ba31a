// The desktop's frame loop: real time at the target rate, vsync where there is one.
#include <SDL.h>

#include "platform/App.h"

namespace quintaro {

int App::Run() {
  const Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  Frame(0);  // the first frame: start-up before anything has taken time
  while (!QuitRequested()) {
    const Uint64 now = SDL_GetPerformanceCounter();
    const auto elapsedNs = static_cast<std::int64_t>(static_cast<double>(now - last) * 1e9 / static_cast<double>(freq));
    last = now;
    Frame(elapsedNs);
    // Vsync paces us on a 60 Hz display; elsewhere (no vsync, faster displays) we wait out the rest
    // of the frame ourselves.
    const double frameSec = 1.0 / TargetFrameRate();
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
    if (spent < frameSec - 0.001) SDL_Delay(static_cast<Uint32>((frameSec - spent) * 1000.0));
  }
  EndRun();
  return ExitCode();
}

}  // namespace quintaro
