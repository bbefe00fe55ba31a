// One real game with its engagement services, on the headless driver and a virtual clock that
// follows the game time, over a store in memory and data and cache directories of its own. The
// promotion goes to a loopback HTTPS server when the test gives one. Scripts are run line by line
// through the driver, the way `quintaro --headless --script` runs them. The game and its app are a
// GameSession's (support/GameSession.h), built over the services.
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
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/SecurePrefs.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Clock.h"
#include "platform/system/System.h"
#include "services/EngagementServices.h"
#include "support/GameSession.h"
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

// What the session holds before its game: where the data and cache directories live (made before
// the game, removed after it), and the services' system, which records what they ask of it.
struct SessionGround {
  explicit SessionGround(const std::filesystem::path* given) : dir(given ? *given : ownDir.path()) {}
  test::TempDir ownDir;
  std::filesystem::path dir;
  RecordingSystem* system = nullptr;
};

class EngagementSession : private SessionGround, public GameSession {
 public:
  explicit EngagementSession(SessionSetup setup = {})
      : SessionGround(setup.dir), GameSession(Options(setup, dir, system)) {}
  using SessionGround::system;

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
  LocalTime LocalNow() const { return clock.LocalNow(); }
  UtcTime UtcNow() const { return clock.UtcNow(); }

 private:
  static GameSessionOptions Options(const SessionSetup& setup, const std::filesystem::path& dir,
                                    RecordingSystem*& system) {
    GameSessionOptions o;
    o.seed = setup.seed;
    o.store = setup.store;
    o.before = setup.before;
    o.now = setup.now;
    o.localOffset = setup.localOffset;
    o.width = setup.width;
    o.height = setup.height;
    o.services = [&setup, &dir, &system](const VirtualClock& clock) {
      EngagementOptions options;
      options.dataDir = dir / "data";
      options.cacheDir = dir / "cache";
      options.games = setup.games;
      if (setup.promo) {
        options.promoHost = setup.promo->HostPort();
        options.http.extra_ca_file = setup.promo->CaFile().string();
      }
      auto recording = std::make_unique<RecordingSystem>("Linux", "en");
      system = recording.get();
      auto services = std::make_unique<EngagementServices>(std::move(options), clock, std::move(recording));
      if (setup.beforeServices) setup.beforeServices(*services);
      return services;
    };
    // The start-up runs in the first frame; what it asked the backends for arrives in the second.
    o.startFrames = 2;
    return o;
  }
};

}  // namespace quintaro::testing
