/*
 * Checks when the display ad component requests, shows, releases and replaces its ads, by
 * comparing the recorder's lines with the expected order. A show is asked for, a pump opens it,
 * and after Close another pump delivers the end. Counters beside the trace show that a
 * continuation runs once per show, whether the ad closes, fails or was not ready.
 */
#include "ads/DisplayAdsScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdsWorld.h"

namespace quintaro {
namespace {

using Lines = std::vector<std::string>;
using testing::AdsWorld;

TEST(DisplayAdsScript, InitAdsConfiguresInitialisesThenRequestsBannerAndInterstitial) {
  AdsWorld w;
  w.display.InitAds({});
  EXPECT_EQ(w.rec.lines, (Lines{"display configure", "display init", "banner request", "banner show",
                                "interstitial request"}));
  EXPECT_FALSE(w.display.IsInterstitialLoaded());
  w.SettleLoads();
  EXPECT_TRUE(w.display.IsInterstitialLoaded());
  EXPECT_TRUE(w.rec.Logged("HandleInterstitialLoaded event received."));
}

TEST(DisplayAdsScript, BannerHeightHandlerRunsOnceOnTheFirstLoad) {
  AdsWorld w;
  w.Start();
  // Stops a quarter second short of the load, so the next pump lands exactly on it.
  w.Pump(w.Delay(AdKind::Banner) - 0.25);
  EXPECT_EQ(w.heightCalls, 0);
  w.Pump(0.25);
  EXPECT_EQ(w.heightCalls, 1);
  // 480 dpi is 480 / 160 = 3 pixels a unit, and 54 x 3 = 162.
  EXPECT_FLOAT_EQ(w.bannerPixels, 162.0f);  // 54 units on a 480 dpi screen
  ASSERT_TRUE(w.net.Banner());
  EXPECT_EQ(w.net.Banner()->position, AdPosition::Bottom);
  w.Pump(w.options.bannerRefresh * 3);
  // The first load plus three refreshes makes four, yet the height handler has still run once.
  EXPECT_EQ(w.rec.Count("banner loaded"), 4);
  EXPECT_EQ(w.heightCalls, 1);
}

TEST(DisplayAdsScript, BannerFailureIsOnlyLogged) {
  AdsWorld w("banner=nofill");
  w.Start();
  w.SettleLoads();
  EXPECT_EQ(w.heightCalls, 0);
  EXPECT_TRUE(w.rec.Logged("HandleFailedToReceiveAd event received with message: no fill"));
  EXPECT_EQ(w.rec.Count("banner request"), 1) << "nothing asks for another banner";
}

TEST(DisplayAdsScript, ShownInterstitialContinuesAfterItsCloseWithTheNextOneRequested) {
  AdsWorld w;
  w.Start();
  w.SettleLoads();
  int runs = 0;
  w.display.ShowInterstitial([&] {
    ++runs;
    w.rec.Mark("CONTINUATION");
  });
  // Zero seconds is enough: the pump delivers the pending open event without moving time.
  w.Pump(0);
  EXPECT_TRUE(w.rec.Logged("HandleInterstitialOpened event received"));
  EXPECT_EQ(runs, 0);
  ASSERT_TRUE(w.net.Close());
  w.Pump(0);
  EXPECT_EQ(runs, 1);
  // The continuation comes last, so the replacement is already requested when the caller's code
  // runs.
  EXPECT_EQ(w.rec.Since("interstitial closed"),
            (Lines{"interstitial closed", "interstitial release", "interstitial request", "CONTINUATION"}));
  w.Pump(w.Delay(AdKind::Interstitial));
  EXPECT_TRUE(w.display.IsInterstitialLoaded());
}

TEST(DisplayAdsScript, NotReadyContinuesAtOnceAndStartsAFreshInterstitial) {
  AdsWorld w;
  w.Start();  // the first interstitial is still loading
  w.rec.Clear();
  int runs = 0;
  w.display.ShowInterstitial([&] {
    ++runs;
    w.rec.Mark("CONTINUATION");
  });
  // No pump came before this: the continuation ran inside ShowInterstitial.
  EXPECT_EQ(runs, 1);
  // The order is the reverse of the close path: here the continuation runs before the release and
  // the new request.
  EXPECT_EQ(w.rec.lines, (Lines{"CONTINUATION", "interstitial release", "interstitial request"}));
  EXPECT_TRUE(w.rec.Logged("Interstitial is not ready yet."));
  w.Pump(w.Delay(AdKind::Interstitial));
  // Two requests were made, but the first was released while still loading, so one load is
  // reported.
  EXPECT_EQ(w.rec.Count("interstitial loaded"), 1) << "the released one raised nothing";
  EXPECT_TRUE(w.display.IsInterstitialLoaded());
}

struct FailureCase {
  const char* behaviour;
  bool showBeforeFailure;  // the failure comes from a show (true) or from the first load (false)
};
// GoogleTest finds this by argument lookup and prints the behaviour string as the parameter in its
// messages.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.behaviour; }

class DisplayFailureTest : public ::testing::TestWithParam<FailureCase> {};

// Covers load and show failures alike: the interstitial is released once and no replacement is
// requested, unlike after a normal close.
TEST_P(DisplayFailureTest, FailureReleasesAndRequestsNothing) {
  AdsWorld w(GetParam().behaviour);
  w.Start();
  w.SettleLoads();
  int runs = 0;
  if (GetParam().showBeforeFailure) {
    ASSERT_TRUE(w.display.IsInterstitialLoaded());
    w.display.ShowInterstitial([&] { ++runs; });
    // The failed show is reported on the next pump, not inside the call.
    EXPECT_EQ(runs, 0);
    w.Pump(0);
    EXPECT_EQ(runs, 1);
  }
  EXPECT_EQ(w.rec.Count("interstitial release"), 1);
  // Ten minutes leaves ample time for a delayed retry to appear; the count stays at the first
  // request.
  w.Pump(600);
  EXPECT_EQ(w.rec.Count("interstitial request"), 1);
  EXPECT_FALSE(w.display.IsInterstitialLoaded());
  // A failed load has no show behind it, so there is no continuation to run.
  EXPECT_EQ(runs, GetParam().showBeforeFailure ? 1 : 0);
}

// The fail-show case still loads its ad, which is why the test can assert readiness before showing
// it.
INSTANTIATE_TEST_SUITE_P(Modes, DisplayFailureTest,
                         ::testing::Values(FailureCase{"interstitial=nofill", false},
                                           FailureCase{"interstitial=fail-load", false},
                                           FailureCase{"interstitial=fail-show", true}));

// A continuation belongs to one show. Letting a later failed load run it again would take the
// caller's waiting cover down twice and run its review check twice.
TEST(DisplayAdsScript, AContinuationNeverRunsAgainWhenALaterLoadFails) {
  AdsWorld w;
  w.Start();
  w.SettleLoads();
  int first = 0;
  int second = 0;
  w.display.ShowInterstitial([&] { ++first; });
  w.Pump(0);
  // Set while the first ad is open, because its close is what sends the replacement request.
  w.net.SetBehaviour(ParseAdBehaviour("interstitial=nofill"));  // the replacement will not fill
  w.net.Close();
  w.Pump(0);
  EXPECT_EQ(first, 1);
  w.Pump(w.Delay(AdKind::Interstitial));
  EXPECT_EQ(w.rec.Count("interstitial failed_load"), 1);
  EXPECT_EQ(first, 1);

  // The same through the not-ready path, whose fresh request also fails.
  w.display.ShowInterstitial([&] { ++second; });
  // The failed replacement left nothing loaded, so this continuation runs at once, before the
  // fresh request fails.
  EXPECT_EQ(second, 1);
  w.Pump(w.Delay(AdKind::Interstitial));
  // One failure from the replacement after the close, one from the request of the not-ready show;
  // neither counter moves.
  EXPECT_EQ(w.rec.Count("interstitial failed_load"), 2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace quintaro
