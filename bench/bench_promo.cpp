// A promotion picture must never stall a frame. The real game, headless with the software renderer,
// starts with the promotion check due; a loopback promotion service answers with a 2048 x 2048
// picture: a plain PNG, or a legal progressive JPEG of 1000 scans. Every frame (update, the web and
// picture polls, the draw) is timed in wall-clock time from the start until the popup has been
// drawn (or the picture refused), and the slowest is reported: with the pictures decoded on the
// worker, against the same work done inside the frame (the worker's inline mode, which is how the
// frame loop did it before there was a worker). Also the costs of the work itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "game/Game.h"
#include "game/GameScene.h"
#include "game/SecurePrefs.h"
#include "platform/loop/App.h"
#include "platform/loop/Headless.h"
#include "platform/media/PictureCodec.h"
#include "platform/media/PictureWorker.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/Trace.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/System.h"
#include "services/EngagementServices.h"
#include "support/LoopbackHttpsServer.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

constexpr int SIDE = MAX_PICTURE_SIDE;

// A photo-like PNG: smooth colours with a little noise, so it neither compresses to nothing nor
// passes the download cap.
const std::string& BigPng() {
  static const std::string png = [] {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(SIDE) * SIDE * 4);
    std::uint32_t seed = 7;
    for (int y = 0; y < SIDE; ++y)
      for (int x = 0; x < SIDE; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const auto n = static_cast<std::uint8_t>((seed >> 24) & 7);
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * SIDE + x) * 4];
        p[0] = static_cast<std::uint8_t>(x / 8 + n);
        p[1] = static_cast<std::uint8_t>(y / 8 + n);
        p[2] = static_cast<std::uint8_t>((x + y) / 16 + n);
        p[3] = 255;
      }
    const auto bytes = Sprite::FromRgba(SIDE, SIDE, rgba).EncodePng();
    return std::string(bytes.begin(), bytes.end());
  }();
  return png;
}

const std::string& ThousandScanJpeg() {
  static const std::string jpeg = test::MakeProgressiveJpeg(SIDE, SIDE, 1000);
  return jpeg;
}

struct PromoRun {
  double slowest_ms = 0;   // of the frames after the first
  int slowest_at = 0;      // frame number of the slowest
  double first_ms = 0;     // the first frame: the game's start-up, before any picture
  double shown_ms = 0;     // the frame that opened the popup and first drew its picture
  int frames = 0;
  bool shown = false;
  bool settled = false;
};

PromoRun RunPromotion(const std::string& name, const std::string& bytes, PictureWorker::Mode mode, bool window) {
  test::LoopbackHttpsServer server(
      [&](const std::string& path) -> test::LoopbackResponse {
        if (path.starts_with("/cross/")) return {200, {}, server.Url("/pics/" + name) + "|https://example.com/get", 0};
        if (path == "/pics/" + name) return {200, {}, bytes, 0};
        return {404, {}, "", 0};
      },
      std::chrono::seconds(120));
  test::TempDir dir("quintaro-bench");
  VirtualClock clock(*ParseDateTime("2026-12-23 10:00:00"));
  MemoryStore store;
  SecurePrefs prefs(store);
  prefs.SetInt("OpenCount", 6);  // this start checks the promotion instead of showing the rules
  GameRandom random(5);

  EngagementOptions options;
  options.dataDir = dir / "data";
  options.cacheDir = dir / "cache";
  options.promoHost = server.HostPort();
  options.http.extra_ca_file = server.CaFile().string();
  options.pictures = mode;
  EngagementServices services(std::move(options), clock, std::make_unique<RecordingSystem>("Linux", "en"));

  AppOptions app_options;
  app_options.headless = !window;
  app_options.sound = false;
  app_options.clock = &clock;
  App app(app_options);
  HeadlessDriver driver(app, clock);
  Game* game = BuildGameScene(app, prefs, random, &services);

  PromoRun run;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int after = 0;  // frames drawn once nothing is left to do: the popup's first draws
  while (after < 10 && std::chrono::steady_clock::now() < end) {
    const auto t0 = std::chrono::steady_clock::now();
    driver.RunFrames(1);
    app.Draw();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (run.frames == 0) run.first_ms = ms;
    if (!run.shown && game->IsBanner()) {
      run.shown = true;
      run.shown_ms = ms;
    }
    if (run.frames > 0 && ms > run.slowest_ms) {
      run.slowest_ms = ms;
      run.slowest_at = run.frames;
    }
    ++run.frames;
    if (run.frames > 2 && services.GetHttp().Pending() == 0 && services.Pictures().Pending() == 0) ++after;
  }
  run.settled = after >= 10;
  return run;
}

// Arguments: picture (0 the PNG, 1 the JPEG of 1000 scans), mode (0 worker, 1 inside the frame),
// target (0 headless, 1 a window: the picture then also goes up as a texture; needs a display, and
// is skipped without one).
void BM_SlowestFrameWhileAPromotionPictureArrives(benchmark::State& state) {
  const bool jpeg = state.range(0) == 1;
  const auto mode = state.range(1) == 0 ? PictureWorker::Mode::Thread : PictureWorker::Mode::Inline;
  const bool window = state.range(2) == 1;
  const std::string& bytes = jpeg ? ThousandScanJpeg() : BigPng();
  for (auto _ : state) {
    PromoRun run;
    try {
      run = RunPromotion(jpeg ? "promo.jpg" : "promo.png", bytes, mode, window);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    state.counters["slowest_frame_ms"] = run.slowest_ms;
    state.counters["slowest_at_frame"] = run.slowest_at;
    state.counters["first_frame_ms"] = run.first_ms;
    state.counters["popup_frame_ms"] = run.shown_ms;
    state.counters["frames"] = run.frames;
    state.counters["shown"] = run.shown;
    state.counters["settled"] = run.settled;
    state.counters["picture_KiB"] = static_cast<double>(bytes.size()) / 1024.0;
  }
  state.SetLabel(std::string(jpeg ? "jpeg, 1000 scans" : "png") +
                 (mode == PictureWorker::Mode::Thread ? ", worker" : ", in the frame") + (window ? ", window" : ""));
}
BENCHMARK(BM_SlowestFrameWhileAPromotionPictureArrives)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The work itself, on one thread: decoding the PNG, storing it re-encoded, refusing the JPEG.
void BM_Decode2048Png(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DecodePicture(BigPng()));
}
BENCHMARK(BM_Decode2048Png)->Unit(benchmark::kMillisecond);

void BM_Store2048PngAsPng(benchmark::State& state) {
  test::TempDir dir("quintaro-bench");
  for (auto _ : state) benchmark::DoNotOptimize(WritePicture(BigPng(), PictureFormat::Png, dir / "p.png"));
}
BENCHMARK(BM_Store2048PngAsPng)->Unit(benchmark::kMillisecond);

void BM_RefuseThousandScanJpeg(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DecodePicture(ThousandScanJpeg()));
}
BENCHMARK(BM_RefuseThousandScanJpeg)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quintaro

BENCHMARK_MAIN();
