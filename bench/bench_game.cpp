// The playable machine's costs, headless with the software renderer: start-up to the first
// drawn frame against a bare SDL program, a frame of the idle light show and a frame during a
// spin, the peak memory of a 60-second session against a bare SDL window, and the slowest frame
// of a 200-spin session (a settlement must never stall a frame).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/Game.h"
#include "app/GameScene.h"
#include "app/SecurePrefs.h"
#include "platform/App.h"
#include "platform/Headless.h"
#include "platform/KeyValueStore.h"
#include "engine/Random.h"

namespace quintaro {
namespace {

struct Session {
  explicit Session(std::int64_t credit = 0, std::uint64_t seed = 42) : prefs(store), random(seed) {
    if (credit > 0) prefs.SetLong("Credit", credit);
    AppOptions options;
    options.headless = true;
    options.clock = &clock;
    app = std::make_unique<App>(options);
    driver = std::make_unique<HeadlessDriver>(*app, clock);
    game = BuildGameScene(*app, prefs, random);
    driver->RunFrames(1);
    driver->TapNamed("close");  // the rules greet a new player; measure the machine itself
    driver->RunFrames(1);
  }
  VirtualClock clock{*ParseDateTime("2026-12-23 10:00:00")};
  MemoryStore store;
  SecurePrefs prefs;
  GameRandom random;
  std::unique_ptr<App> app;
  std::unique_ptr<HeadlessDriver> driver;
  Game* game = nullptr;
};

void BareSdlFrame() {
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 1136, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  SDL_SetRenderDrawColor(renderer, 0, 0, 64, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  SDL_Quit();
}

void BM_StartupBareSdl(benchmark::State& state) {
  for (auto _ : state) BareSdlFrame();
}
BENCHMARK(BM_StartupBareSdl)->Unit(benchmark::kMillisecond);

void BM_StartupGameToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    Session s;
    s.app->Draw();
    benchmark::DoNotOptimize(s.game);
  }
}
BENCHMARK(BM_StartupGameToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_FrameIdleLightShow(benchmark::State& state) {
  Session s;
  for (auto _ : state) {
    s.driver->RunFrames(1);
    s.app->Draw();
  }
}
BENCHMARK(BM_FrameIdleLightShow)->Unit(benchmark::kMicrosecond);

// Frames while the reels run: a spin is restarted whenever the last one has ended.
void BM_FrameSpinning(benchmark::State& state) {
  Session s(1'000'000'000, 3);
  for (auto _ : state) {
    if (!s.game->IsSpinning()) {
      state.PauseTiming();
      s.game->StartSpin();
      state.ResumeTiming();
    }
    s.driver->RunFrames(1);
    s.app->Draw();
  }
}
BENCHMARK(BM_FrameSpinning)->Unit(benchmark::kMicrosecond);

// The slowest frame (CPU) of a session of 200 spins, settlement and count-up included.
void BM_SlowestFrameOf200Spins(benchmark::State& state) {
  for (auto _ : state) {
    Session s(1'000'000, 11);
    double slowest = 0;
    int spins = 0;
    while (spins < 200) {
      if (!s.game->IsSpinning()) {
        s.game->StartSpin();
        ++spins;
      }
      const auto t0 = std::chrono::steady_clock::now();
      s.driver->RunFrames(1);
      s.app->Draw();
      slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["slowest_frame_ms"] = slowest;
  }
}
BENCHMARK(BM_SlowestFrameOf200Spins)->Iterations(1)->Unit(benchmark::kMillisecond);

// Peak resident memory of a child process that runs `work`, in KiB.
template <class Fn>
long ChildPeakKiB(Fn work) {
  const pid_t pid = fork();
  if (pid == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return usage.ru_maxrss;
}

void BM_PeakMemory60sSession(benchmark::State& state) {
  for (auto _ : state) {
    const long bare = ChildPeakKiB([] {
      SDL_Init(SDL_INIT_VIDEO);
      SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 640, 1136, SDL_WINDOW_HIDDEN);
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 1136, 32, SDL_PIXELFORMAT_RGBA32);
      SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
      for (int i = 0; i < 60 * 60; ++i) {
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
      }
      SDL_DestroyRenderer(r);
      SDL_FreeSurface(surface);
      SDL_DestroyWindow(w);
      SDL_Quit();
    });
    const long game = ChildPeakKiB([] {
      Session s;
      for (int frame = 0; frame < 60 * 60; ++frame) {
        if (!s.game->IsSpinning() && frame % 240 == 0) s.game->StartSpin();
        s.driver->RunFrames(1);
        s.app->Draw();
      }
    });
    state.counters["bare_sdl_KiB"] = static_cast<double>(bare);
    state.counters["game_KiB"] = static_cast<double>(game);
    state.counters["ratio"] = static_cast<double>(game) / static_cast<double>(bare);
  }
}
BENCHMARK(BM_PeakMemory60sSession)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quintaro

BENCHMARK_MAIN();
