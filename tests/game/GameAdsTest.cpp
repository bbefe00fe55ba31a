// The game's advertising on the real controller: the between-screens ad and its continuation,
// the video fallback, the banner height, and the rewarded video of the free credits popup.
#include "game/GameAds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/GameSession.h"
#include "ui/AdScreen.h"

namespace quintaro {
namespace {

using testing::GameSession;
using testing::WithAds;

// Index of the first line equal to `line` at or after `from`, or -1.
int Find(const std::vector<std::string>& lines, const std::string& line, int from = 0) {
  for (int i = std::max(0, from); i < static_cast<int>(lines.size()); ++i)
    if (lines[static_cast<std::size_t>(i)] == line) return i;
  return -1;
}

struct Continuations {
  int runs = 0;
  std::function<void()> Callback() {
    return [this] { ++runs; };
  }
};

AdScreen* Screen(GameSession& s) { return s.game->Ads()->screen.Get(); }

TEST(GameAds, WithNothingLoadedTheContinuationRunsBeforeShowInterstitialReturns) {
  // Right at start nothing has loaded yet; with no fill nothing ever does.
  for (const char* behaviour : {"", "interstitial=nofill,video=nofill"}) {
    GameSession s(WithAds(behaviour));
    if (*behaviour) s.SettleAds();
    Continuations c;
    s.game->ShowInterstitial(c.Callback());
    EXPECT_EQ(c.runs, 1) << behaviour;
    EXPECT_EQ(s.AdCount("none continue"), 1) << behaviour;
    EXPECT_FALSE(Screen(s)->FullScreenShown());
    s.Wait(3);
    EXPECT_EQ(c.runs, 1) << behaviour;
  }
}

TEST(GameAds, ALoadedInterstitialContinuesOnlyAfterItsCloseWithTheNextOneRequested) {
  GameSession s;
  s.SettleAds();
  Continuations c;
  s.ClearTrace();
  s.game->ShowInterstitial(c.Callback());
  EXPECT_EQ(c.runs, 0);
  EXPECT_TRUE(Screen(s)->FullScreenShown());  // drawn from the frame it was asked for
  s.Wait(30);
  EXPECT_EQ(c.runs, 0);  // an interstitial waits for its close button
  EXPECT_FALSE(s.Tap("adskip"));
  ASSERT_TRUE(s.Tap("adclose"));
  EXPECT_FALSE(Screen(s)->FullScreenShown());
  EXPECT_EQ(c.runs, 0);  // the close is reported on the frame loop, never inside the tap
  s.Frames(1);
  EXPECT_EQ(c.runs, 1);
  const auto lines = s.AdLines();
  const int closed = Find(lines, "interstitial closed");
  const int request = Find(lines, "interstitial request", closed);
  const int continued = Find(lines, "interstitial continue", closed);
  ASSERT_GE(closed, 0);
  EXPECT_GT(request, closed);
  EXPECT_GT(continued, request);

  // The next interstitial fails to load: the closed one's continuation does not run again.
  s.game->Ads()->network.SetBehaviour(ParseAdBehaviour("interstitial=fail-load"));
  s.SettleAds();
  EXPECT_EQ(s.AdCount("interstitial failed_load"), 1);
  EXPECT_EQ(c.runs, 1);
  // And with the display interstitial gone for the run, the video stands in.
  s.game->ShowInterstitial(c.Callback());
  EXPECT_EQ(s.AdCount("video show"), 1);
}

TEST(GameAds, WithTheDisplayComponentDisabledTheVideoStandsIn) {
  GameSession s;
  s.SettleAds();
  s.game->Ads()->display.SetEnabled(false);
  ASSERT_TRUE(s.game->Ads()->display.IsInterstitialLoaded());
  Continuations c;
  s.ClearTrace();
  s.game->ShowInterstitial(c.Callback());
  EXPECT_EQ(s.AdCount("interstitial show"), 0);
  EXPECT_EQ(s.AdCount("video show"), 1);

  // The video counts down and may be skipped after five seconds.
  s.Frames(1);
  EXPECT_EQ(Screen(s)->CountdownText(), "Ad ends in 15");
  EXPECT_EQ(Screen(s)->SkipText(), "SKIP IN 5");
  EXPECT_FALSE(s.Tap("adclose"));
  s.Tap("adskip");  // not yet: nothing happens
  EXPECT_TRUE(Screen(s)->FullScreenShown());
  s.Wait(5);
  EXPECT_EQ(Screen(s)->SkipText(), "SKIP");
  EXPECT_EQ(Screen(s)->CountdownText(), "Ad ends in 10");
  EXPECT_TRUE(s.Tap("adskip"));
  EXPECT_EQ(c.runs, 0);
  s.Frames(1);
  EXPECT_EQ(c.runs, 1);
  EXPECT_EQ(s.AdCount("video complete skipped"), 1);
  EXPECT_EQ(s.AdCount("video request"), 1);  // loading the next one straight away
  EXPECT_EQ(s.game->Credit(), 300);          // a between-screens video pays nothing

  // One played to its end continues by itself.
  s.SettleAds();
  s.game->ShowInterstitial(c.Callback());
  s.Wait(15.1);
  EXPECT_EQ(s.AdCount("video complete completed"), 1);
  EXPECT_EQ(c.runs, 2);
}

TEST(GameAds, TheBannerReportsItsHeightOnceAndStaysDocked) {
  GameSession s;
  EXPECT_FLOAT_EQ(s.game->BannerHeight(), 100);  // from the density: none reported headless
  s.Wait(125);                                   // the first load and two refreshes
  EXPECT_EQ(s.AdCount("banner loaded"), 3);
  const auto heights = s.Events("banner_height");
  ASSERT_EQ(heights.size(), 1u);
  // A 90-pixel strip on a 1136-pixel screen, in design units (the canvas is the screen's 1136
  // units: the strip stays under the buttons), plus 5.
  EXPECT_NEAR(heights[0].Num("pixels"), 90, 1e-6);
  EXPECT_NEAR(s.game->Canvas().y, 1136, 1e-2);
  EXPECT_NEAR(s.game->BannerHeight(), 90.0 + 5, 1e-3);
  EXPECT_TRUE(Screen(s)->BannerShown());
  // It never takes the machine's taps.
  s.Tap("close");
  EXPECT_TRUE(s.Tap("spin"));
}

struct CloseCase {
  const char* ads;
  bool coverGoesAtOnce;  // the continuation runs inside the close
  bool needsClose;       // the ad stays until its close button
  const char* followed;  // the ad the continuation followed
};
std::ostream& operator<<(std::ostream& o, const CloseCase& c) { return o << (*c.ads ? c.ads : "all fill"); }

class CloseThroughAnAd : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseThroughAnAd, TheWaitingCoverLastsExactlyAsLongAsTheAd) {
  const CloseCase& c = GetParam();
  GameSession s(WithAds(c.ads));
  s.Tap("close");
  s.SettleAds();
  s.Tap("settings");
  s.ClearTrace();
  s.Tap("close");
  EXPECT_EQ(s.Popups("wait", true), 1);
  EXPECT_EQ(s.Popups("wait", false), c.coverGoesAtOnce ? 1 : 0);
  s.Frames(2);
  if (c.needsClose) {
    EXPECT_EQ(s.Popups("wait", false), 0);
    EXPECT_TRUE(s.Tap("adclose"));
    s.Frames(1);
  }
  EXPECT_EQ(s.Popups("wait", false), 1);
  EXPECT_EQ(s.AdCount(std::string(c.followed) + " continue"), 1);
  EXPECT_TRUE(s.Tap("spin"));  // the game is usable again
}

INSTANTIATE_TEST_SUITE_P(
    GameAds, CloseThroughAnAd,
    ::testing::Values(CloseCase{"", false, true, "interstitial"},
                      CloseCase{"interstitial=nofill,video=nofill", true, false, "none"},
                      CloseCase{"interstitial=fail-show", false, false, "interstitial"},
                      CloseCase{"interstitial=nofill,video=fail-show", false, false, "video"}));

TEST(GameAds, ARewardedVideoWatchedToItsEndPaysOnceAndLoadsTheNext) {
  GameSession s;
  s.Tap("close");
  s.Tap("free");
  s.SettleAds();
  EXPECT_EQ(s.AdCount("rewarded request"), 1);
  s.Tap("video");
  s.Frames(1);
  EXPECT_EQ(Screen(s)->CountdownText(), "Reward in 20");
  EXPECT_EQ(Screen(s)->SkipText(), "");  // a rewarded video cannot be skipped
  EXPECT_FALSE(s.Tap("adskip"));
  s.Wait(10);
  EXPECT_EQ(s.game->Credit(), 300);
  s.Wait(10.1);
  EXPECT_EQ(s.AdCount("rewarded complete completed"), 1);
  EXPECT_EQ(s.AdCount("rewarded result true"), 1);
  EXPECT_EQ(s.AdCount("rewarded request"), 2);
  EXPECT_EQ(s.game->Credit(), 330);
  s.Wait(5);
  EXPECT_EQ(s.AdCount("rewarded result true"), 1);
}

TEST(GameAds, APressBeforeAnyRewardedVideoHasLoadedAnswersFalseAtOnce) {
  GameSession s;
  s.Tap("close");
  s.Tap("free");
  s.ClearTrace();
  s.Tap("video");
  EXPECT_EQ(s.AdLines(), (std::vector<std::string>{"rewarded result false"}));
  ASSERT_EQ(s.Events("sound").size(), 1u);  // the button's own click
  EXPECT_EQ(s.game->Credit(), 300);
  // A failed show answers false as well and pays nothing.
  s.game->Ads()->network.SetBehaviour(ParseAdBehaviour("rewarded=fail-show"));
  s.SettleAds();
  s.Tap("video");
  s.Frames(1);
  EXPECT_EQ(s.AdCount("rewarded failed_show"), 1);
  EXPECT_EQ(s.AdCount("rewarded result false"), 2);
  EXPECT_EQ(s.game->Credit(), 300);
}

}  // namespace
}  // namespace quintaro
