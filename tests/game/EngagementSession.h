// One real game with its engagement services, on the headless driver and a virtual clock that
// follows the game time, over a store in memory and data and cache directories of its own. The
// promotion goes to a loopback HTTPS server when the test gives one. Scripts are run line by line
// through the driver, the way `quintaro --headless --script` runs them.
//
//   EngagementSession s({.now = "2026-12-23 10:00:00"});
//   s.Run("tap close\npause");
//   EXPECT_EQ(s.Scheduled().size(), 15u);
//
// Restarts: keep a MemoryStore and a TempDir outside and pass them to each session.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Random.h"
#include "game/Game.h"
#include "game/GameScene.h"
#include "game/SecurePrefs.h"
#include "platform/loop/App.h"
#include "platform/loop/Headless.h"
#include "platform/scene/Trace.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Clock.h"
#include "platform/system/System.h"
#include "services/EngagementServices.h"
#include "support/LoopbackHttpsServer.h"
#include "support/TempDir.h"
#include "support/TraceLines.h"

namespace quintaro::testing {

struct SessionSetup {
  const char* now = "2026-12-23 10:00:00";  // UTC
  std::chrono::seconds localOffset{0};
  std::uint64_t seed = 7;
  MemoryStore* store = nullptr;                // shared across restarts; a fresh one when null
  const std::filesystem::path* dir = nullptr;  // data and cache live here; a fresh one when null
  std::function<void(SecurePrefs&)> before{};  // store writes before the game starts
  std::function<void(EngagementServices&)> beforeServices{};
  const test::LoopbackHttpsServer* promo = nullptr;  // no server: no promotion
  GamesOverride games = GamesOverride::None;
  int width = 640;  // the headless screen, in pixels
  int height = 1136;
};

class EngagementSession {
 public:
  explicit EngagementSession(SessionSetup setup = {})
      : store_(setup.store ? setup.store : &ownStore_),
        dir_(setup.dir ? *setup.dir : ownDir_.path()),
        clock_(*ParseDateTime(setup.now)),
        prefs(*store_),
        random(setup.seed) {
    clock_.SetLocalOffset(setup.localOffset);
    if (setup.before) setup.before(prefs);

    EngagementOptions options;
    options.dataDir = dir_ / "data";
    options.cacheDir = dir_ / "cache";
    options.games = setup.games;
    if (setup.promo) {
      options.promoHost = setup.promo->HostPort();
      options.http.extra_ca_file = setup.promo->CaFile().string();
    }
    auto recording = std::make_unique<RecordingSystem>("Linux", "en");
    system = recording.get();
    services = std::make_unique<EngagementServices>(std::move(options), clock_, std::move(recording));
    if (setup.beforeServices) setup.beforeServices(*services);

    AppOptions app_options;
    app_options.headless = true;
    app_options.clock = &clock_;
    app_options.width = setup.width;
    app_options.height = setup.height;
    app = std::make_unique<App>(app_options);
    app->GetScene().SetTrace(&trace);
    driver = std::make_unique<HeadlessDriver>(*app, clock_);
    game = BuildGameScene(*app, prefs, random, services.get());
    // The start-up runs in the first frame; what it asked the backends for arrives in the second.
    driver->RunFrames(2);
  }

  // Script lines, each must be accepted.
  void Run(std::string_view script) {
    std::istringstream in{std::string(script)};
    std::string line;
    while (std::getline(in, line)) {
      std::string error;
      ASSERT_TRUE(driver->Execute(line, error)) << line << ": " << error;
    }
  }

  // Frames until no web request is under way and no picture is being decoded (bounded in real time). Between frames the test waits
  // on the sockets, so the virtual clock moves on by a few frames only.
  void SettleHttp() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    Http& http = services->GetHttp();
    PictureWorker& pictures = services->Pictures();
    driver->RunFrames(1);
    while (http.Pending() > 0 || pictures.Pending() > 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), end) << "web requests did not finish";
      http.Poll(std::chrono::milliseconds(http.Pending() > 0 ? 10 : 0));
      pictures.Poll(std::chrono::milliseconds(http.Pending() > 0 ? 0 : 10));
      driver->RunFrames(1);
    }
    driver->RunFrames(1);
  }

  std::vector<TraceLine> Events(std::string_view name, std::string_view what = {}) const {
    std::vector<TraceLine> out;
    for (auto& l : Parse(trace.lines))
      if (l.Event() == name && (what.empty() || l.Str("what") == what)) out.push_back(l);
    return out;
  }
  int Popups(std::string_view name, bool open) const {
    int n = 0;
    for (auto& l : Events("popup")) n += l.Str("name") == name && l.Bool("open") == open;
    return n;
  }
  std::vector<ScheduledNotification> Scheduled() const {
    std::vector<ScheduledNotification> out;
    for (auto& n : services->Notifications().List())
      if (n.status == NotificationStatus::Scheduled) out.push_back(n);
    return out;
  }
  std::optional<ScheduledNotification> Notification(int id) const {
    for (auto& n : services->Notifications().List())
      if (n.id == id) return n;
    return std::nullopt;
  }
  LocalTime LocalNow() const { return clock_.LocalNow(); }
  UtcTime UtcNow() const { return clock_.UtcNow(); }

 private:
  MemoryStore ownStore_;
  MemoryStore* store_;
  test::TempDir ownDir_;
  std::filesystem::path dir_;
  VirtualClock clock_;

 public:
  SecurePrefs prefs;
  GameRandom random;
  MemoryTrace trace;
  RecordingSystem* system = nullptr;
  // Declared before the app: the game borrows the services, so they must outlive it.
  std::unique_ptr<EngagementServices> services;
  std::unique_ptr<App> app;
  std::unique_ptr<HeadlessDriver> driver;
  Game* game = nullptr;
};

}  // namespace quintaro::testing
