#include "game/Game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/Random.h"
#include "game/GameScene.h"
#include "game/SecurePrefs.h"
#include "platform/loop/App.h"
#include "platform/loop/Headless.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Trace.h"
#include "platform/store/KeyValueStore.h"
#include "reels/Reel.h"
#include "support/GameSession.h"
#include "support/TraceLines.h"
#include "ui/AdScreen.h"
#include "ui/ElementFactory.h"
#include "ui/Number.h"

namespace quintaro {
namespace {

using testing::TraceLine;

// The shared game session, past the rules that greet a new player, with a way to play a spin out.
struct GameRun : testing::GameSession {
  explicit GameRun(std::uint64_t seed = 7, MemoryStore* sharedStore = nullptr)
      : GameSession(Options(seed, sharedStore)) {
    driver->TapNamed("close");
  }
  static testing::GameSessionOptions Options(std::uint64_t seed, MemoryStore* sharedStore) {
    testing::GameSessionOptions o;
    o.seed = seed;
    o.store = sharedStore;
    return o;
  }
  // Runs until the spin in progress has ended (bounded).
  void FinishSpin() {
    for (int i = 0; i < 60 * 120 && game->IsSpinning(); ++i) driver->RunFrames(1);
    ASSERT_FALSE(game->IsSpinning());
  }
};

TEST(GameCanvas, FitsTheDesignRectangleToTheScreen) {
  struct Case {
    float w, h, dpi, canvasW, canvasH, banner;
  };
  const Case cases[] = {
      {1080, 1920, 480, 640, 1137.78f, 160.0f},  // a touch taller than the design: taller canvas
      {1440, 2560, 0, 640, 1137.78f, 100},       // same shape, no density reported
      {1536, 2048, 0, 852, 1136, 100},           // a tablet: wider canvas
      {640, 1136, 160, 640, 1136, 100},          // exactly the design: 90 raised to 100
  };
  for (const auto& c : cases) {
    const auto size = Game::ComputeCanvasSize(c.w, c.h, c.dpi);
    EXPECT_NEAR(size.W_WIDTH, c.canvasW, 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(size.W_HEIGHT, c.canvasH, 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(size.BANNER_HEIGHT, c.banner, 0.01) << c.w << "x" << c.h;
  }
}

// Only where the banner's strip would reach the button row (short or wide windows) is the cabinet
// fitted above it; on the other shapes the canvas is the screen's alone.
TEST(GameCanvas, LiftsTheCabinetOnlyWhereTheBannerWouldReachTheButtons) {
  struct Case {
    float w, h, bannerPx, canvasW, canvasH;
    bool lifted;
  };
  const Case cases[] = {
      {1280, 720, 90, 1280.0f * 1136 / 630, 720.0f * 1136 / 630, true},  // short: 1136 units over 630 pixels
      {2560, 720, 90, 2560.0f * 1136 / 630, 720.0f * 1136 / 630, true},
      {1000, 1000, 150, 1000.0f * 1136 / 850, 1000.0f * 1136 / 850, true},
      {640, 1136, 90, 640, 1136, false},              // the strip's top at -478, under the buttons at -444
      {640, 1136, 124, 640, 1136, false},             // just under them
      {640, 1136, 125, 640.0f * 1136 / 1011, 1136.0f * 1136 / 1011, true},  // just over
      {1080, 2400, 90, 640, 2400.0f * 640 / 1080, false},
      {1280, 720, 0, 1280.0f * 1136 / 720, 1136, false},  // no banner can be shown: no strip
  };
  for (const auto& c : cases) {
    const auto size = Game::ComputeCanvasSize(c.w, c.h, 0, c.bannerPx);
    const std::string shape = std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)) + " strip " +
                              std::to_string(int(c.bannerPx));
    EXPECT_NEAR(size.W_WIDTH, c.canvasW, 0.01) << shape;
    EXPECT_NEAR(size.W_HEIGHT, c.canvasH, 0.01) << shape;
    EXPECT_NEAR(size.BANNER_STRIP, c.lifted ? c.bannerPx * size.W_HEIGHT / c.h : 0, 0.01) << shape;
    // The 640 x 1136 cabinet, lifted, lies inside the canvas, its buttons above the strip.
    const float strip = c.bannerPx * size.W_HEIGHT / c.h;
    EXPECT_GE(size.CabinetLift() + Game::BUTTON_ROW_BOTTOM, -size.W_HEIGHT / 2 + strip - 0.01f) << shape;
    EXPECT_LE(size.CabinetLift() + 568, size.W_HEIGHT / 2 + 0.01f) << shape;
    EXPECT_GE(size.W_WIDTH, 640 - 0.01f) << shape;
  }
}

// At the shapes the game is drawn for, with a banner, with one that never loads and with one that
// is never filled: the canvas, the camera, the backdrop, the cabinet and the settings button are
// where they are without any banner.
TEST(GameCanvas, TheScreensShapesGiveTheirCanvasWithAndWithoutABanner) {
  struct Case {
    int w, h;
    float canvasW, canvasH;
  };
  const Case shapes[] = {{640, 1136, 640, 1136}, {1080, 1920, 640, 1137.78f}, {1440, 2560, 640, 1137.78f},
                         {1536, 2048, 852, 1136}};
  for (const Case& c : shapes)
    for (const char* ads : {"", "banner=fail-load", "banner=nofill"}) {
      const std::string where = std::to_string(c.w) + "x" + std::to_string(c.h) + " " + (*ads ? ads : "banner=fill");
      testing::GameSession s(testing::GameSessionOptions().Size(c.w, c.h).Ads(ads));
      const Vec2 canvas = s.game->Canvas();
      EXPECT_NEAR(canvas.x, c.canvasW, 0.01) << where;
      EXPECT_NEAR(canvas.y, c.canvasH, 0.01) << where;
      EXPECT_NEAR(s.app->CanvasSize().y * 0.5f, c.canvasH / 2, 0.01) << where << ": the camera's half-height";
      EXPECT_FLOAT_EQ(s.game->CabinetLift(), 0) << where;
      EXPECT_FLOAT_EQ(s.game->BannerHeight(), 100) << where << ": from the density, none reported";
      Node* backdrop = s.app->GetScene().Find("GameView")->Child(0);
      EXPECT_EQ(backdrop->Size(), canvas) << where;
      Node* cabinet = backdrop->Child(0);
      EXPECT_EQ(cabinet->WorldPosition(), (Vec2{0, 0})) << where;
      EXPECT_EQ(cabinet->Size(), (Vec2{640, 1136})) << where << ": at 640 wide it spans the width";
      EXPECT_EQ(s.TapNode("settings")->WorldPosition(), (Vec2{canvas.x / 2 - 35, canvas.y / 2 - 35})) << where;
      if (c.w == 640) {
        EXPECT_EQ(s.TapNode("settings")->WorldPosition(), (Vec2{285, 533})) << where;
      }
      // No empty band: nothing but the banner itself is ever drawn at the bottom.
      s.Wait(2);
      EXPECT_EQ(s.game->Ads()->screen.Get()->BannerShown(), !*ads) << where;
    }
}

TEST(GameCanvas, TheLoadedBannersHeightIsInDesignUnits) {
  testing::GameSession s(testing::GameSessionOptions().Size(1080, 1920));
  s.Wait(2);
  const auto heights = s.Events("banner_height");
  ASSERT_EQ(heights.size(), 1u);
  // 90 pixels of 1920, on a canvas of W_HEIGHT units, plus 5: about 61 (not 95, pixels + 5).
  const double canvasHeight = s.game->Canvas().y;
  EXPECT_NEAR(heights[0].Num("height"), canvasHeight * 90 / 1920 + 5, 1e-3);
  EXPECT_LT(heights[0].Num("height"), 70);
  EXPECT_NEAR(s.game->BannerHeight(), heights[0].Num("height"), 1e-3);
}

TEST(GameStart, BalancesOfTenDigitsAndMoreShowWholeInTheMeter) {
  struct Case {
    std::int64_t credit;
    bool ghost;   // the dim eights stay behind the digits
    int minSize;  // the digits are drawn at least this large
  };
  const Case cases[] = {{888888888, true, 45}, {1234567890, false, 30}, {9223372036854775807, false, 18}};
  for (const auto& c : cases) {
    testing::GameSession s(testing::WithPrefs([&](SecurePrefs& p) { p.SetLong("Credit", c.credit); }));
    Node& value = s.game->CreditCounter()->GetNode();
    auto* label = value.GetComponent<Label>();
    Node* box = value.Parent();
    EXPECT_EQ(box->Child(0)->ActiveSelf(), c.ghost) << c.credit;
    EXPECT_GE(label->DrawnFontSize(), c.minSize) << c.credit;
    // All of it on one line inside the box.
    const Rect ink = label->InkBounds();
    const Vec2 offset = value.LocalPosition();
    EXPECT_GE(ink.x + offset.x, -box->Size().x / 2) << c.credit;
    EXPECT_LE(ink.Right() + offset.x, box->Size().x / 2) << c.credit;
    EXPECT_LT(ink.h, box->Size().y) << c.credit;
  }
}

TEST(GameStart, FirstStartStoresTheDefaultsAndShowsTheStoredState) {
  GameRun run;
  EXPECT_EQ(run.game->Credit(), 300);
  EXPECT_EQ(run.game->Bet(), 3);
  EXPECT_EQ(run.prefs.GetInt("OpenCount", -1), 1);
  EXPECT_EQ(run.prefs.GetString("hourly", ""), "2026-12-23 10:10:00");
  EXPECT_EQ(run.prefs.GetString("daily", ""), "2026-12-23 11:00:00");
  EXPECT_EQ(run.prefs.GetString("ad", ""), "2026-12-23 10:00:00");
  const std::array<int, 3> shown{6, 16, 4};
  for (int r = 0; r < 3; ++r) EXPECT_EQ(run.game->ReelAt(0, r)->PaylineIndex(), shown[static_cast<std::size_t>(r)]);
  auto start = run.Events("start");
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].Int("credit"), 300);
  EXPECT_EQ(start[0].Ints("reels"), (std::vector<int>{6, 16, 4}));

  MemoryStore kept;
  {
    GameRun first(1, &kept);
    first.prefs.SetLong("Credit", 1500);
    first.prefs.SetInt("Bet", 2);
    first.prefs.SetString("Reel1", "7|18|5");
  }
  GameRun second(1, &kept);
  EXPECT_EQ(second.game->Credit(), 1500);
  EXPECT_EQ(second.game->Bet(), 2);
  EXPECT_EQ(second.game->ReelAt(0, 1)->PaylineIndex(), 18);
  EXPECT_EQ(second.prefs.GetInt("OpenCount", -1), 2);
}

TEST(GameSpin, FiftySpinsAgreeWithTheStore) {
  GameRun run(12345);
  std::int64_t expected = 300;
  for (int i = 0; i < 50; ++i) {
    if (run.game->Credit() < run.game->Bet()) break;
    run.Tap("spin");
    run.FinishSpin();
  }
  const auto spins = run.Events("spin");
  const auto settles = run.Events("settle");
  ASSERT_EQ(spins.size(), settles.size());
  ASSERT_EQ(spins.size(), 50u);
  for (std::size_t i = 0; i < spins.size(); ++i) {
    expected -= spins[i].Int("bet");
    EXPECT_EQ(spins[i].Int("credit"), expected);
    expected += spins[i].Int("win");
    EXPECT_EQ(settles[i].Int("credit"), expected);
  }
  EXPECT_EQ(run.prefs.GetInt("SpinCount", 0), 50);
  EXPECT_EQ(run.prefs.GetLong("Credit", 0), expected);
  EXPECT_EQ(run.game->Credit(), expected);
  EXPECT_EQ(run.prefs.GetInt("Bet", 0), 3);
  const auto rest = settles.back().Ints("rest");
  ASSERT_EQ(rest.size(), 3u);
  EXPECT_EQ(run.prefs.GetString("Reel1", ""),
            std::to_string(rest[0]) + "|" + std::to_string(rest[1]) + "|" + std::to_string(rest[2]));
  // The first spin ever is always lucky.
  EXPECT_TRUE(spins[0].Bool("lucky"));
}

TEST(GameSpin, ReelsStopLeftToRightOnTheTimingOfTheirReports) {
  GameRun run(99);
  for (int n = 0; n < 20; ++n) {
    run.trace.lines.clear();
    const std::vector<int> previousAdjust = run.game->Model().reel_adjust[0];
    run.Tap("spin");
    const double pressed = run.Events("spin").at(0).Num("t");
    run.FinishSpin();
    const auto broken = run.Events("reel_broken");
    const auto stopped = run.Events("reel_stopped");
    ASSERT_EQ(broken.size(), 3u);
    ASSERT_EQ(stopped.size(), 3u);
    // Reel 0's request takes effect 0.60 to 0.87 s after the press (to the frame).
    EXPECT_GE(broken[0].Num("t") - pressed, 0.60 - 1e-9);
    EXPECT_LE(broken[0].Num("t") - pressed, 0.87 + 1.0 / 60 + 1e-9);
    for (int r = 1; r < 3; ++r) {
      const double delay = broken[r].Num("t") - broken[r - 1].Num("t");
      const double gap = static_cast<double>(broken[r - 1].Int("gap"));
      EXPECT_GE(delay, (gap + 10) * 0.03 - 1e-6);
      EXPECT_LE(delay, (gap + 12) * 0.03 + 1.0 / 60 + 1e-6);
    }
    // Left to right, unless a reel's last nudge went down: it then counts its reported gap one
    // cell below the payline, may still have a whole turn to go and rest after its neighbour.
    bool nudgedDown = false;
    for (int a : previousAdjust) nudgedDown = nudgedDown || a < 0;
    if (!nudgedDown) {
      for (int r = 0; r < 3; ++r) EXPECT_EQ(stopped[static_cast<std::size_t>(r)].Int("reel"), r);
    }
    // Settlement comes 0.1 s after the last reel, plus 0.4 s for every nudge.
    const auto adjusted = run.Events("reel_adjusted");
    const double settled = run.Events("settle").at(0).Num("t");
    const double last = stopped[2].Num("t");
    EXPECT_NEAR(settled - last, 0.1 + 0.4 * static_cast<double>(adjusted.size()), 0.04);
    for (std::size_t a = 1; a < adjusted.size(); ++a)
      EXPECT_GT(adjusted[a].Int("reel"), adjusted[a - 1].Int("reel"));
    // The reels rest on the decided stops less their nudges.
    const auto stops = run.Events("spin").at(0).Ints("stops");
    const auto rest = run.Events("settle").at(0).Ints("rest");
    for (int r = 0; r < 3; ++r) {
      const int adjust = run.game->Model().reel_adjust[0][static_cast<std::size_t>(r)];
      EXPECT_EQ(rest[static_cast<std::size_t>(r)], stops[static_cast<std::size_t>(r)] - adjust);
      EXPECT_EQ(run.game->ReelAt(0, r)->PaylineIndex(), rest[static_cast<std::size_t>(r)]);
    }
  }
}

TEST(GameSpin, AWinCountsUpInTenthsAndEndsTheSpinAtItsTarget) {
  // Spin until a win comes, then check the counting steps against the settled credit.
  GameRun run(2024);
  for (int n = 0; n < 200; ++n) {
    run.trace.lines.clear();
    run.Tap("spin");
    run.FinishSpin();
    const auto settle = run.Events("settle").at(0);
    if (settle.Int("win") == 0) {
      // A loss ends at settlement.
      EXPECT_DOUBLE_EQ(run.Events("spin_end").at(0).Num("t"), settle.Num("t"));
      continue;
    }
    const auto counts = run.Events("count");
    ASSERT_FALSE(counts.empty());
    for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_NEAR(counts[i].Num("t") - counts[i - 1].Num("t"), 0.1, 0.02);
    EXPECT_EQ(counts.back().Int("value"), settle.Int("credit"));
    EXPECT_GE(run.Events("spin_end").at(0).Num("t"), counts.back().Num("t"));
    return;
  }
  FAIL() << "no win in 200 spins";
}

TEST(GameSpin, SpinAndBetButtonsDoNothingWhileSpinning) {
  GameRun run;
  run.Tap("spin");
  ASSERT_TRUE(run.game->IsSpinning());
  const auto credit = run.game->Credit();
  const auto sounds = run.Events("sound").size();
  run.Tap("betone");
  run.Tap("betmax");
  run.Tap("spin");
  EXPECT_EQ(run.game->Bet(), 3);
  EXPECT_EQ(run.game->Credit(), credit);
  EXPECT_EQ(run.Events("sound").size(), sounds);
  run.FinishSpin();
  run.Tap("betone");
  EXPECT_EQ(run.game->Bet(), 1);
}

// Plays spins until one settles with a count-up still to run; the test then acts during it.
bool SpinUntilCountingUp(GameRun& run) {
  for (int spin = 0; spin < 300; ++spin) {
    run.ClearTrace();
    if (run.TapNode("cancel")) run.Tap("cancel");  // a review request after a count-up: later
    run.Tap("spin");
    while (run.game->IsSpinning()) {
      run.Frames(1);
      const bool settled = std::any_of(run.trace.lines.begin(), run.trace.lines.end(),
                                       [](const std::string& l) { return l.find("\"settle\"") != std::string::npos; });
      const Number* meter = run.game->CreditCounter();
      if (settled && run.game->IsSpinning() && meter->Current() + 2 < meter->Target()) return true;
    }
  }
  return false;
}

TEST(GameSpin, TheBetAndSpinButtonsLookDisabledWhileTheyDoNothing) {
  GameRun run;
  auto looks = [&] {
    return std::string(LooksDisabled(run.TapNode("spin")) ? "S" : "s") + (LooksDisabled(run.TapNode("betone")) ? "O" : "o") +
           (LooksDisabled(run.TapNode("betmax")) ? "M" : "m");
  };
  EXPECT_EQ(looks(), "som");
  ASSERT_TRUE(SpinUntilCountingUp(run));
  // A press during the count-up does nothing either.
  run.Frames(1);
  EXPECT_EQ(looks(), "SOM");
  run.FinishSpin();
  run.Frames(1);
  EXPECT_EQ(looks(), "som");
  run.Tap("spin");
  run.Frames(1);
  EXPECT_EQ(looks(), "SOM") << "while the reels turn";
}

// A session's trace and store with one action during the first count-up (none: no action).
struct CountUpRun {
  std::vector<std::string> trace;
  std::map<std::string, std::string> stored;
};
CountUpRun PlayThroughACountUp(const char* action) {
  MemoryStore store;
  CountUpRun out;
  {
    GameRun run(11, &store);
    EXPECT_TRUE(SpinUntilCountingUp(run));
    if (action) {
      std::string error;
      EXPECT_TRUE(run.driver->Execute(action, error)) << error;
    }
    run.FinishSpin();
    run.Wait(1);
    for (const std::string& line : run.trace.lines)
      // The action's own line is all that may differ.
      if (line.find("\"event\": \"tap\"") == std::string::npos && line.find("\"event\": \"key\"") == std::string::npos)
        out.trace.push_back(line);
  }
  for (const auto& [key, value] : store.AllEntries()) out.stored[key] = value;
  return out;
}

TEST(GameSpin, APressDuringTheCountUpChangesNothing) {
  const CountUpRun untouched = PlayThroughACountUp(nullptr);
  ASSERT_FALSE(untouched.trace.empty());
  for (const char* action : {"tap spin", "key space", "key return"}) {
    const CountUpRun pressed = PlayThroughACountUp(action);
    EXPECT_EQ(pressed.trace, untouched.trace) << action;
    EXPECT_EQ(pressed.stored, untouched.stored) << action;
  }
}

TEST(GameSpin, ACountCompletedAtOnceTracesTheValueItEndsOn) {
  GameRun run(11);
  ASSERT_TRUE(SpinUntilCountingUp(run));
  const auto settle = run.Events("settle").at(0);
  ASSERT_TRUE(run.game->CreditCounter()->Complete());
  const auto counts = run.Events("count");
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.back().Str("counter"), "game");
  EXPECT_EQ(counts.back().Int("value"), settle.Int("credit"));
  EXPECT_FALSE(run.game->IsSpinning());
}

TEST(GameLights, StartUpFlashesTheWholeRingThenChases) {
  GameRun run;
  auto lit = [&] {
    int n = 0;
    for (Image* l : run.game->LightImages()) n += l->IsEnabled() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(run.game->LightImages().size(), 56u);
  EXPECT_EQ(lit(), 56);  // stage 168, shown at start
  run.driver->Wait(0.31);
  EXPECT_EQ(lit(), 0);   // stage 169
  run.driver->Wait(0.3 * 7);
  // Stage 176: alternating pairs.
  EXPECT_EQ(lit(), 28);
  EXPECT_TRUE(run.game->LightImages()[0]->IsEnabled());
  EXPECT_TRUE(run.game->LightImages()[1]->IsEnabled());
  EXPECT_FALSE(run.game->LightImages()[2]->IsEnabled());
  // A spin puts the ring out within one step of the show.
  run.Tap("spin");
  run.driver->Wait(0.31);
  EXPECT_EQ(lit(), 0);
}

}  // namespace
}  // namespace quintaro
