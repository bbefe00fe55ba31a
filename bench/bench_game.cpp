// The playable machine's costs: a run to the first presented frame and out again, and peak memory,
// each a fresh process, against the bare SDL program loading and drawing the same background (both
// on SDL's dummy drivers); a frame of the idle light show and a frame during a spin, headless
// with the software renderer; and the slowest frame of a 200-spin session on the real SQLite
// store (a settlement must never stall a frame). bench/startup.sh and bench/idle_cpu.sh measure
// the same on a real display.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "game/Game.h"
#include "game/GameScene.h"
#include "game/SecurePrefs.h"
#include "platform/loop/App.h"
#include "platform/loop/Headless.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SqliteStore.h"

#include "BenchDir.h"

extern char** environ;

namespace quintaro {
namespace {

namespace fs = std::filesystem;

// A headless game on a virtual clock, over a store in memory or (`dir` given) the real SQLite
// store in that directory.
struct Session {
  explicit Session(std::int64_t credit = 0, std::uint64_t seed = 42, const fs::path* dir = nullptr) : random(seed) {
    if (dir) {
      auto opened = SqliteStore::Open(*dir, clock);
      if (!opened.store) throw std::runtime_error(opened.error);
      store = std::move(opened.store);
    } else {
      store = std::make_unique<MemoryStore>();
    }
    prefs = std::make_unique<SecurePrefs>(*store);
    if (credit > 0) prefs->SetLong("Credit", credit);
    AppOptions options;
    options.headless = true;
    options.clock = &clock;
    app = std::make_unique<App>(options);
    driver = std::make_unique<HeadlessDriver>(*app, clock);
    game = BuildGameScene(*app, *prefs, random);
    driver->RunFrames(1);
    driver->TapNamed("close");  // the rules greet a new player; measure the machine itself
    driver->RunFrames(1);
  }
  VirtualClock clock{*ParseDateTime("2026-12-23 10:00:00")};
  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<SecurePrefs> prefs;
  GameRandom random;
  std::unique_ptr<App> app;
  std::unique_ptr<HeadlessDriver> driver;
  Game* game = nullptr;
};

struct Run {
  double seconds = 0;
  long peakKiB = 0;
};

// Runs a program as a fresh process on SDL's dummy drivers (no display, no sound card), its
// output discarded; its wall time and peak resident memory. The peak comes from /usr/bin/time:
// a child spawned straight from here would count this process's own memory as its peak (the
// kernel keeps the larger of the two across the exec).
Run Spawn(const std::vector<std::string>& program) {
  const BenchDir out;
  const std::string peakFile = (out.path() / "peak").string();
  std::vector<std::string> argv{"/usr/bin/time", "-f", "%M", "-o", peakFile};
  argv.insert(argv.end(), program.begin(), program.end());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.emplace_back("SDL_VIDEODRIVER=dummy");
  env.emplace_back("SDL_AUDIODRIVER=dummy");
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + program[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(program[0] + " failed");
  long peak = 0;
  std::ifstream(peakFile) >> peak;
  return {seconds, peak};
}

const std::string BIN = QUINTARO_BINARY_DIR;
const std::string GAME = BIN + "/quintaro";
const std::string BARE = BIN + "/quintaro_bare_sdl";
const std::string BACKGROUND = BIN + "/assets/Images/bg.png";

// A returning player's data directory (no rules greeting), the store already made.
struct PlayerDir {
  BenchDir dir;
  PlayerDir() {
    Spawn({GAME, "prefs", "--data-dir", dir.path().string(), "set", "OpenCount", "10"});
    Spawn({GAME, "--data-dir", dir.path().string(), "--frames", "1"});
  }
};

// A run to the first presented frame and out again, each iteration a fresh process: 0 the bare
// SDL program, 1 the game; with their peak resident memory. (bench/startup.sh times the first
// present itself.)
void BM_StartupFreshProcess(benchmark::State& state) {
  PlayerDir player;
  const bool game = state.range(0) == 1;
  const std::vector<std::string> argv =
      game ? std::vector<std::string>{GAME, "--data-dir", player.dir.path().string(), "--frames", "1"}
           : std::vector<std::string>{BARE, BACKGROUND};
  std::vector<long> peaks;
  for (auto _ : state) {
    const Run r = Spawn(argv);
    state.SetIterationTime(r.seconds);
    peaks.push_back(r.peakKiB);
  }
  std::sort(peaks.begin(), peaks.end());
  state.SetLabel(game ? "game" : "bare SDL");
  state.counters["peak_KiB"] = static_cast<double>(peaks[peaks.size() / 2]);
}
BENCHMARK(BM_StartupFreshProcess)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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

// The slowest frame of a session of 200 spins, settlement (on the real store) and count-up
// included.
void BM_SlowestFrameOf200Spins(benchmark::State& state) {
  for (auto _ : state) {
    BenchDir dir;
    Session s(1'000'000, 11, &dir.path());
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

// Peak resident memory of a 60-second headless session (15 spins) as a fresh process, against the
// bare SDL program as a fresh process.
void BM_PeakMemory60sSession(benchmark::State& state) {
  PlayerDir player;
  const fs::path script = player.dir.path() / "session.txt";
  {
    std::ofstream out(script);
    for (int i = 0; i < 15; ++i) out << "tap spin\nwait 4\n";
    out << "quit\n";
  }
  for (auto _ : state) {
    const long bare = Spawn({BARE, BACKGROUND}).peakKiB;
    const long game = Spawn({GAME, "--headless", "--seed", "5", "--data-dir", player.dir.path().string(), "--script",
                             script.string()})
                          .peakKiB;
    state.counters["bare_sdl_KiB"] = static_cast<double>(bare);
    state.counters["game_KiB"] = static_cast<double>(game);
    state.counters["ratio"] = static_cast<double>(game) / static_cast<double>(bare);
  }
}
BENCHMARK(BM_PeakMemory60sSession)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quintaro

BENCHMARK_MAIN();
