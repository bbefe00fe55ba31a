/*
 * Checks that ShowInterstitial runs its continuation exactly once whichever way the ad goes: the
 * display interstitial first, the video as fallback, or neither. AdsWorld supplies both components
 * over one simulated network and counts the runs in continued. Start and SettleLoads come first
 * when an ad should be ready; after a show, Close and Pump bring on the events that end it. The
 * word before "continue" in the trace tells which of the three ways was taken.
 */
#include "ads/ShowInterstitial.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ads/AdsWorld.h"

namespace quintaro {
namespace {

using Lines = std::vector<std::string>;
using testing::AdsWorld;

TEST(ShowInterstitial, WithNothingLoadedContinuesBeforeReturning) {
  AdsWorld w;
  w.Start();  // nothing has loaded yet
  w.ShowInterstitial();
  EXPECT_EQ(w.continued, 1);
  EXPECT_EQ(w.rec.lines.back(), "CONTINUATION");
  EXPECT_EQ(w.rec.Count("none continue"), 1);
  EXPECT_EQ(w.rec.Count("interstitial show"), 0);
  EXPECT_EQ(w.rec.Count("video show"), 0);
  // The ads that finish loading now must not run the continuation a second time.
  w.SettleLoads();
  EXPECT_EQ(w.continued, 1);
}

TEST(ShowInterstitial, EmptyContinuationIsAllowed) {
  AdsWorld w;
  w.Start();
  // Calls the free function directly to pass an empty continuation. This first call finds nothing
  // loaded; the second, after SettleLoads, takes the interstitial path, so both places that would
  // run the continuation meet an empty one.
  quintaro::ShowInterstitial(w.display, w.video, {});
  w.SettleLoads();
  quintaro::ShowInterstitial(w.display, w.video, {});
  w.Pump(0);
  w.net.Close();
  w.Pump(0);
  EXPECT_EQ(w.rec.Count("interstitial closed"), 1);
}

TEST(ShowInterstitial, DisplayInterstitialContinuesOnlyAfterItsCloseWithTheNextRequested) {
  AdsWorld w;
  w.Start();
  w.SettleLoads();
  w.ShowInterstitial();
  EXPECT_EQ(w.continued, 0);
  ASSERT_NE(w.net.Presentation(), nullptr);
  EXPECT_EQ(w.net.Presentation()->kind, AdKind::Interstitial);
  w.Pump(300);
  EXPECT_EQ(w.continued, 0) << "an interstitial waits for the player";
  w.net.Close();
  EXPECT_EQ(w.continued, 0) << "the close is an event of the next frame";
  w.Pump(0);
  EXPECT_EQ(w.continued, 1);
  // The old ad is released and the next one requested before the continuation runs, so the caller
  // resumes with a load already under way.
  EXPECT_EQ(w.rec.Since("interstitial closed"), (Lines{"interstitial closed", "interstitial release",
                                                       "interstitial request", "interstitial continue",
                                                       "CONTINUATION"}));
  EXPECT_TRUE(w.video.IsLoaded()) << "the fallback video was not touched";
}

TEST(ShowInterstitial, DisabledDisplayComponentFallsBackToTheVideo) {
  AdsWorld w;
  w.Start();
  w.SettleLoads();
  // The interstitial stays loaded, so only the enabled flag can send the choice to the video.
  w.display.SetEnabled(false);
  ASSERT_TRUE(w.display.IsInterstitialLoaded());
  w.ShowInterstitial();
  ASSERT_NE(w.net.Presentation(), nullptr);
  EXPECT_EQ(w.net.Presentation()->kind, AdKind::Video);
  w.Pump(w.options.videoLength - 0.5);
  EXPECT_EQ(w.continued, 0);
  w.Pump(0.5);
  EXPECT_EQ(w.continued, 1);
  EXPECT_EQ(w.rec.Count("video continue"), 1);
  EXPECT_EQ(w.rec.Count("interstitial show"), 0);
  EXPECT_TRUE(w.display.IsInterstitialLoaded());
}

// Every QA behaviour of the network ends in the caller's continuation, exactly once.
struct ModeCase {
  // Comma-separated kind=mode pairs; kinds left out behave normally, and an empty string changes
  // nothing.
  const char* behaviour;
  const char* shown;  // the trace kind of the continuation
  bool atOnce;        // before ShowInterstitial returns
};
// GoogleTest finds this overload by argument-dependent lookup and prints the behaviour string when
// a case fails.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.behaviour; }

class ShowInterstitialModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ShowInterstitialModeTest, EndsInTheContinuationOnce) {
  const ModeCase& c = GetParam();
  AdsWorld w(c.behaviour);
  w.Start();
  w.SettleLoads();
  w.ShowInterstitial();
  EXPECT_EQ(w.continued, c.atOnce ? 1 : 0);
  // Play along as a patient player would: close what can be closed, let videos run out.
  for (int frame = 0; frame < 200 && w.continued == 0; ++frame) {
    // An interstitial never ends by itself, so it has to be closed here. The loop gives up after
    // 200 frames of 0.25, which is 50 seconds.
    if (w.net.Presentation() && w.net.Presentation()->CanClose()) w.net.Close();
    w.Pump(0.25);
  }
  // The loop stops at the first continuation; this long run would expose a second one.
  w.Pump(600);
  EXPECT_EQ(w.continued, 1);
  EXPECT_EQ(w.rec.Count(std::string(c.shown) + " continue"), 1);
}

// A failed load rules a kind out before the choice, while a failed show is reported only later.
// With "interstitial=fail-load,video=fail-show" the video is chosen, its show fails on a following
// Pump, and the trace has "video continue" with atOnce false.
INSTANTIATE_TEST_SUITE_P(
    Modes, ShowInterstitialModeTest,
    ::testing::Values(ModeCase{"", "interstitial", false},
                      ModeCase{"interstitial=nofill,video=nofill", "none", true},
                      ModeCase{"interstitial=fail-load,video=fail-load", "none", true},
                      ModeCase{"interstitial=fail-show", "interstitial", false},
                      ModeCase{"interstitial=nofill", "video", false},
                      ModeCase{"interstitial=fail-load,video=fail-show", "video", false},
                      ModeCase{"interstitial=nofill,video=nofill,banner=nofill,rewarded=nofill", "none", true}));

TEST(ShowInterstitial, AfterAFailedShowTheNextOneFallsBackToTheVideo) {
  AdsWorld w("interstitial=fail-show");
  w.Start();
  w.SettleLoads();
  w.ShowInterstitial();
  w.Pump(0);
  EXPECT_EQ(w.continued, 1);
  // Only Pump(0) separates the two calls, so no time has passed in which a replacement
  // interstitial could load.
  w.ShowInterstitial();
  ASSERT_NE(w.net.Presentation(), nullptr);
  EXPECT_EQ(w.net.Presentation()->kind, AdKind::Video);
}

}  // namespace
}  // namespace quintaro
