/*
 * Drives the video ad component through two kinds of network. With FakeVideoSdk the tests call the
 * listener methods themselves and compare the recorded calls; with AdsWorld a simulated network
 * delivers the events as Pump moves its time. Together they check when a video is requested, when
 * the callback given to ShowAd runs, and when IsLoaded changes.
 */
#include "ads/VideoAdsScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ads/AdsWorld.h"
#include "ads/FakeVideoSdk.h"
#include "platform/system/BuildSettings.h"

namespace quintaro {
namespace {

using Lines = std::vector<std::string>;
using testing::AdsWorld;
using testing::FakeVideoSdk;

// Matches the word the fake adds in test mode, so the expected calls hold under either build
// setting.
std::string TestSuffix() { return settings::VideoTestMode() ? " test" : ""; }

TEST(VideoAdsScript, ChoosesGameIdAndPlacementByOperatingSystem) {
  FakeVideoSdk sdk;
  {
    VideoAdsScript android(sdk, false);
    android.InitializeAds(true);
    android.OnInitializationComplete();
    VideoAdsScript ios(sdk, true);
    ios.InitializeAds(true);
    ios.OnInitializationComplete();
  }
  // The inner block has ended, so both destructors have already recorded their forget.
  EXPECT_EQ(sdk.calls, (Lines{"init " + std::string(settings::VideoAndroidGameId()) + TestSuffix(),
                              "load Android_Interstitial",
                              "init " + std::string(settings::VideoIosGameId()) + TestSuffix(), "load iOS_Interstitial",
                              "forget", "forget"}));
}

TEST(VideoAdsScript, WithoutAutoLoadOrAfterAFailedStartNothingLoads) {
  FakeVideoSdk sdk;
  VideoAdsScript manual(sdk, false);
  manual.InitializeAds(false);
  manual.OnInitializationComplete();
  VideoAdsScript failed(sdk, false);
  failed.InitializeAds(true);
  failed.OnInitializationFailed(VideoInitError::Internal, "down");
  EXPECT_EQ(sdk.calls.size(), 2u);  // the two initialisations
  EXPECT_FALSE(manual.IsLoaded());
  EXPECT_FALSE(failed.IsLoaded());
}

struct EndCase {
  const char* name;
  bool skip;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class VideoEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(VideoEndTest, CallsBackOnceAndLoadsAgain) {
  AdsWorld w;
  w.video.InitializeAds(true);
  w.SettleLoads();
  ASSERT_TRUE(w.video.IsLoaded());
  int runs = 0;
  w.video.ShowAd([&] { ++runs; });
  if (GetParam().skip) {
    // The skip is asked for after skipAfter seconds; Pump(0) then delivers its events without
    // moving time.
    w.Pump(w.options.skipAfter);
    ASSERT_TRUE(w.net.Skip());
    w.Pump(0);
  } else {
    w.Pump(w.options.videoLength);
  }
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(w.video.IsLoaded());
  // No time has passed since the video ended, yet the next request is already in the trace.
  EXPECT_EQ(w.rec.Since("video complete " + std::string(GetParam().skip ? "skipped" : "completed")).at(1),
            "video request");
  w.Pump(w.Delay(AdKind::Video));
  EXPECT_TRUE(w.video.IsLoaded());
  // The second load must not run the old callback again.
  EXPECT_EQ(runs, 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, VideoEndTest, ::testing::Values(EndCase{"completed", false}, EndCase{"skipped", true}));

TEST(VideoAdsScript, ShowFailureCallsBackAndStaysLoadedWithoutReloading) {
  AdsWorld w("video=fail-show");
  w.video.InitializeAds(true);
  w.SettleLoads();
  int runs = 0;
  w.video.ShowAd([&] { ++runs; });
  // The failure arrives with the next Pump, even one of zero seconds, not inside ShowAd.
  EXPECT_EQ(runs, 0);
  w.Pump(0);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(w.video.IsLoaded());
  // A minute later the only request is still that of the first load.
  w.Pump(60);
  EXPECT_EQ(w.rec.Count("video request"), 1);
}

TEST(VideoAdsScript, LoadFailureLeavesTheFallbackUnavailable) {
  AdsWorld w("video=nofill");
  w.video.InitializeAds(true);
  // A retry within these ten minutes would show up as a second request.
  w.Pump(600);
  EXPECT_FALSE(w.video.IsLoaded());
  EXPECT_EQ(w.rec.Count("video request"), 1);
}

TEST(VideoAdsScript, DestroyedWhileItsVideoPlaysHearsNothingMore) {
  AdsWorld w;
  // The world's own video is not initialised in this test, so the trace lines counted below can
  // come only from this one.
  auto video = std::make_unique<VideoAdsScript>(w.net, false);
  video->InitializeAds(true);
  w.SettleLoads();
  int runs = 0;
  video->ShowAd([&] { ++runs; });
  video.reset();
  w.Pump(w.options.videoLength);
  EXPECT_EQ(w.net.Presentation(), nullptr);
  EXPECT_EQ(w.rec.Count("video opened"), 0);
  EXPECT_EQ(w.rec.Count("video complete completed"), 0);
  EXPECT_EQ(runs, 0);
}

TEST(VideoAdsScript, EventsForAnotherPlacementChangeNothing) {
  FakeVideoSdk sdk;
  VideoAdsScript video(sdk, false);
  int runs = 0;
  video.OnAdLoaded("Android_Rewarded");
  EXPECT_FALSE(video.IsLoaded());
  video.OnAdLoaded("Android_Interstitial");
  video.ShowAd([&] { ++runs; });
  // A placement of the other system and a rewarded one: neither runs the callback, clears the
  // loaded state or causes a load.
  video.OnShowComplete("iOS_Interstitial", ShowCompletionState::Completed);
  video.OnShowFailure("Android_Rewarded", VideoShowError::NotReady, "");
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(video.IsLoaded());
  EXPECT_EQ(sdk.calls, Lines{"show Android_Interstitial"});
  // An end of unknown kind counts as an end too: the callback runs and the next load follows.
  video.OnShowComplete("Android_Interstitial", ShowCompletionState::Unknown);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(video.IsLoaded());
  EXPECT_EQ(sdk.calls.back(), "load Android_Interstitial");
}

}  // namespace
}  // namespace quintaro
