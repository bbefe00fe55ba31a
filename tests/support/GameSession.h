// One real game on the headless driver, over a store in memory, on a virtual clock that starts
// at a fixed moment and follows the game time exactly. For tests that play the game through its
// buttons ("tap close", "tap hourly", ...) and read the trace it writes. With engagement services
// (GameSessionOptions::services) the game is built over them, as tests/game/EngagementSession.h does.
//
//   GameSession s(WithPrefs([](SecurePrefs& p) { p.SetLong("Credit", 0); }));
//   s.Tap("close");             // the rules that greet the first starts
//   s.Tap("spin");
//   EXPECT_EQ(s.Popups("free", true), 1);
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Random.h"
#include "game/Game.h"
#include "game/GameAds.h"
#include "game/GameScene.h"
#include "game/SecurePrefs.h"
#include "platform/loop/App.h"
#include "platform/loop/Headless.h"
#include "platform/scene/Trace.h"
#include "platform/sdk/AdNetworkConfig.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Clock.h"
#include "services/EngagementServices.h"
#include "support/TraceLines.h"

namespace quintaro::testing {

// The game's random source with a few exact draws queued in front: queued values first (each
// must fit the range asked for), then a seeded generator.
class QueuedRandom final : public Random {
 public:
  explicit QueuedRandom(std::uint64_t seed) : rest_(seed) {}
  void Push(int v) { queue_.push_back(v); }
  std::size_t Queued() const { return queue_.size(); }
  int Rand(int min, int max) override {
    if (queue_.empty()) return rest_.Rand(min, max);
    const int v = queue_.front();
    queue_.pop_front();
    EXPECT_TRUE(v >= min && v < max) << "queued draw " << v << " outside [" << min << ", " << max << ")";
    return v;
  }

 private:
  std::deque<int> queue_;
  GameRandom rest_;
};

struct GameSessionOptions {
  std::uint64_t seed = 7;
  KeyValueStore* store = nullptr;            // shared across sessions for restarts
  std::function<void(SecurePrefs&)> before;  // store writes before the game starts
  std::string ads;                           // QUINTARO_ADS form; empty: everything fills
  const char* now = "2026-12-23 10:00:00";
  std::chrono::seconds localOffset{0};  // of the virtual clock's local time from UTC
  int width = 640;  // the headless screen, in pixels
  int height = 1136;
  // Engagement services the game is built over, made on the session's clock after `before`; none
  // when empty. Frames run before the session is handed over: the game's start-up runs in the first.
  std::function<std::unique_ptr<EngagementServices>(const VirtualClock&)> services;
  int startFrames = 1;

  GameSessionOptions& Store(KeyValueStore* s) { store = s; return *this; }
  GameSessionOptions& Before(std::function<void(SecurePrefs&)> f) { before = std::move(f); return *this; }
  GameSessionOptions& Ads(std::string behaviour) { ads = std::move(behaviour); return *this; }
  GameSessionOptions& Size(int w, int h) { width = w; height = h; return *this; }
};
// Shorthands for the usual options.
inline GameSessionOptions WithStore(KeyValueStore* s) { return GameSessionOptions().Store(s); }
inline GameSessionOptions WithPrefs(std::function<void(SecurePrefs&)> f) { return GameSessionOptions().Before(std::move(f)); }
inline GameSessionOptions WithAds(std::string behaviour) { return GameSessionOptions().Ads(std::move(behaviour)); }

struct GameSession {
  explicit GameSession(GameSessionOptions o = {})
      : clock(*ParseDateTime(o.now)), store(o.store ? o.store : &ownStore), prefs(*store), random(o.seed) {
    clock.SetLocalOffset(o.localOffset);
    if (o.before) o.before(prefs);
    if (o.services) services = o.services(clock);
    AppOptions options;
    options.headless = true;
    options.clock = &clock;
    options.width = o.width;
    options.height = o.height;
    app = std::make_unique<App>(options);
    app->GetScene().SetTrace(&trace);
    driver = std::make_unique<HeadlessDriver>(*app, clock);
    // The behaviour is known at creation, as QUINTARO_ADS makes it known to the game.
    const AdBehaviour ads = ParseAdBehaviour(o.ads);
    game = BuildGameScene(*app, prefs, random, services.get(), &ads);
    // The audio backend's own record (plays and stops), apart from the game's "sound" lines; the
    // game turns the backend's trace off when it is created.
    app->GetAudio().SetTrace(&audioTrace);
    driver->RunFrames(o.startFrames);
  }

  // Trace lines of one event, and of those with a "what" only the ones naming `what`.
  std::vector<TraceLine> Events(std::string_view name, std::string_view what = {}) const {
    std::vector<TraceLine> out;
    for (auto& l : Parse(trace.lines))
      if (l.Event() == name && (what.empty() || l.Str("what") == what)) out.push_back(l);
    return out;
  }
  // "popup" lines of one popup opening (true) or closing (false).
  int Popups(std::string_view name, bool open) const {
    int n = 0;
    for (auto& l : Events("popup")) n += l.Str("name") == name && l.Bool("open") == open ? 1 : 0;
    return n;
  }
  // "ad" lines as "kind what[ state]", in order.
  std::vector<std::string> AdLines() const {
    std::vector<std::string> out;
    for (auto& l : Events("ad")) {
      std::string s = l.Str("kind") + " " + l.Str("what");
      if (l.Raw("state")) s += " " + l.Str("state");
      out.push_back(std::move(s));
    }
    return out;
  }
  int AdCount(std::string_view line) const {
    int n = 0;
    for (auto& l : AdLines()) n += l == line ? 1 : 0;
    return n;
  }
  // The tap must name a registered button; whether it was hit comes back.
  bool Tap(const char* name) {
    const std::size_t before = trace.lines.size();
    EXPECT_TRUE(driver->TapNamed(name)) << name;
    for (std::size_t i = before; i < trace.lines.size(); ++i) {
      TraceLine l{trace.lines[i]};
      if (l.Event() == "tap" && l.Str("name") == name) return l.Bool("hit");
    }
    return false;
  }
  void Wait(double seconds) { driver->Wait(seconds); }
  void Frames(int n) { driver->RunFrames(n); }
  // Lets every first ad load come back (the slowest, the rewarded video, takes 1.5 s).
  void SettleAds() { driver->Wait(2); }
  Node* TapNode(const char* name) { return app->GetScene().Taps().Find(name); }
  UtcTime Now() const { return clock.UtcNow(); }
  void ClearTrace() {
    trace.lines.clear();
    audioTrace.lines.clear();
  }
  // Stops of a playing sound source, by clip name, from the audio backend.
  std::vector<std::string> SoundStops() const {
    std::vector<std::string> out;
    for (auto& l : Parse(audioTrace.lines))
      if (l.Event() == "sound_stop") out.push_back(l.Str("clip"));
    return out;
  }

  VirtualClock clock;
  MemoryStore ownStore;
  KeyValueStore* store;
  SecurePrefs prefs;
  QueuedRandom random;
  MemoryTrace trace;
  MemoryTrace audioTrace;
  // Declared before the app: the game borrows the services, so they must outlive it.
  std::unique_ptr<EngagementServices> services;
  std::unique_ptr<App> app;
  std::unique_ptr<HeadlessDriver> driver;
  Game* game = nullptr;
};

}  // namespace quintaro::testing
