/*
 * Drives the local ad network through loading, showing, skipping, closing and failing, with time
 * that moves only when a test calls Update. Calls such as Show change the network's state at once
 * but post their events, which listeners hear during a later Update, and Update(0) delivers them
 * without moving the clock. The fixture builds the network from options it keeps, so tests step by
 * the configured delays instead of fixed numbers. Interstitials and banners are handles with
 * subscriptions; videos go through listener objects named by placement. A recorder collects trace
 * lines beside what the listeners hear.
 */
#include "platform/sdk/AdNetworkLocal.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sdk/AdTraceRecorder.h"

namespace quintaro {
namespace {

using Lines = std::vector<std::string>;

// Writes every video event it hears as one line.
struct VideoListener final : VideoInitializationListener, VideoLoadListener, VideoShowListener {
  // Lines stay in arrival order, so one comparison checks the events, their order and that nothing
  // extra came. Error codes are written as integers, the same form Num gives in the expected
  // lines; the message texts are dropped.
  Lines heard;
  void OnInitializationComplete() override { heard.push_back("init complete"); }
  void OnInitializationFailed(VideoInitError, std::string_view) override { heard.push_back("init failed"); }
  void OnAdLoaded(std::string_view p) override { heard.push_back("loaded " + std::string(p)); }
  void OnAdFailedToLoad(std::string_view p, VideoLoadError e, std::string_view) override {
    heard.push_back("failed load " + std::string(p) + " " + std::to_string(static_cast<int>(e)));
  }
  void OnShowFailure(std::string_view p, VideoShowError e, std::string_view) override {
    heard.push_back("failed show " + std::string(p) + " " + std::to_string(static_cast<int>(e)));
  }
  void OnShowStart(std::string_view p) override { heard.push_back("start " + std::string(p)); }
  void OnShowClick(std::string_view p) override { heard.push_back("click " + std::string(p)); }
  void OnShowComplete(std::string_view p, ShowCompletionState s) override {
    heard.push_back("complete " + std::string(p) + " " + std::string(ShowCompletionStateName(s)));
  }
};

std::string Num(auto e) { return std::to_string(static_cast<int>(e)); }

class LocalAdNetworkTest : public ::testing::Test {
 protected:
  static constexpr const char* GAME_ID = "1234567";
  static constexpr const char* CLIP = "between";
  static constexpr const char* REWARD = "reward";

  // Has to run first in a test, since net is null until then. An empty behaviour leaves every kind
  // at fill.
  void Make(std::string_view behaviour = "") {
    LocalAdNetworkOptions o;
    o.behaviour = ParseAdBehaviour(behaviour);
    // The last value says whether the placement may be skipped: the video one can be after a wait,
    // the rewarded one cannot.
    o.placements = {{CLIP, AdKind::Video, true}, {REWARD, AdKind::Rewarded, false}};
    o.screenWidthPx = 1080;
    o.screenHeightPx = 1920;
    o.dpi = 480;
    o.trace = rec.Sink();
    o.log = rec.Log();
    // Kept so that tests can read the delays and lengths the network was built with.
    options = o;
    net = std::make_unique<LocalAdNetwork>(o);
  }
  double Delay(AdKind kind) const { return options.loadDelay[static_cast<int>(kind)]; }

  // A loaded interstitial whose events are written into `heard`.
  std::shared_ptr<InterstitialAd> Interstitial(Lines& heard) {
    // No load is requested here; the test calls LoadAd itself. The handlers hold `heard` by
    // reference, so it must outlive any Update that can still deliver to this ad.
    auto ad = net->CreateInterstitial("unit");
    ad->OnAdLoaded.Subscribe([&heard] { heard.push_back("loaded"); });
    ad->OnAdFailedToLoad.Subscribe([&heard](const AdError& e) { heard.push_back("failed load " + Num(e.code)); });
    ad->OnAdFailedToShow.Subscribe([&heard](const AdError& e) { heard.push_back("failed show " + Num(e.code)); });
    ad->OnAdOpening.Subscribe([&heard] { heard.push_back("opening"); });
    ad->OnAdClosed.Subscribe([&heard] { heard.push_back("closed"); });
    return ad;
  }

  // One Update of exactly initDelay ends the start-up. It leaves "init complete" in the listener,
  // which tests clear when they compare whole lists later.
  void StartVideo(VideoListener& l) {
    net->Initialize(GAME_ID, false, &l);
    net->Update(options.initDelay);
  }

  // Declared before net, so it is destroyed after it: the sink and log callbacks handed to the
  // network point back into this recorder.
  testing::AdTraceRecorder rec;
  LocalAdNetworkOptions options;
  std::unique_ptr<LocalAdNetwork> net;
};

TEST_F(LocalAdNetworkTest, InterstitialEventsArriveOnlyFromUpdate) {
  Make();
  Lines heard;
  auto ad = Interstitial(heard);
  ad->LoadAd({});
  // Stops a quarter second before the load is due, so the next 0.25 lands exactly on the due time
  // and must already count.
  net->Update(Delay(AdKind::Interstitial) - 0.25);
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(ad->IsLoaded());
  net->Update(0.25);
  EXPECT_EQ(heard, Lines{"loaded"});
  EXPECT_TRUE(ad->IsLoaded());

  ad->Show();
  EXPECT_FALSE(ad->IsLoaded()) << "reports not loaded from the moment it is shown";
  ASSERT_NE(net->Presentation(), nullptr);
  EXPECT_EQ(net->Presentation()->kind, AdKind::Interstitial);
  EXPECT_TRUE(net->Presentation()->CanClose());
  EXPECT_FALSE(net->Presentation()->HasCountdown());
  // Skipping belongs to videos; an interstitial can be closed from the start and has no countdown.
  EXPECT_FALSE(net->Skip());
  EXPECT_EQ(heard, Lines{"loaded"});
  net->Update(0);
  EXPECT_EQ(heard, (Lines{"loaded", "opening"}));

  net->Update(600);  // an interstitial waits for its close button
  ASSERT_NE(net->Presentation(), nullptr);
  EXPECT_TRUE(net->Close());
  // The ad leaves the screen within Close itself, while "closed" is heard only after the next
  // Update. A second Close finds nothing to close and returns false.
  EXPECT_EQ(net->Presentation(), nullptr);
  EXPECT_FALSE(net->Close());
  EXPECT_EQ(heard.back(), "opening");
  net->Update(0);
  EXPECT_EQ(heard, (Lines{"loaded", "opening", "closed"}));
  EXPECT_EQ(rec.lines, (Lines{"interstitial request", "interstitial loaded", "interstitial show", "interstitial opened",
                              "interstitial closed"}));
}

TEST_F(LocalAdNetworkTest, AnEventRaisedWhileUpdateDeliversWaitsForTheNextUpdate) {
  Make();
  Lines heard;
  auto ad = Interstitial(heard);
  // Subscribed after the recording handler. Its Show fails again and posts a new failure during
  // delivery; if Update went on until no events were left, this would never end. One line per
  // Update shows that new events wait.
  ad->OnAdFailedToShow.Subscribe([&](const AdError&) { ad->Show(); });  // not loaded: fails again
  ad->Show();
  net->Update(0);
  EXPECT_EQ(heard, Lines{"failed show " + Num(AdErrorCode::NotReady)});
  net->Update(0);
  EXPECT_EQ(heard.size(), 2u);
}

struct ModeCase {
  const char* behaviour;
  Lines heard;  // by the interstitial, after load and one show
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.behaviour; }

class InterstitialModeTest : public LocalAdNetworkTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(InterstitialModeTest, LoadAndShowEndAsTheModeSays) {
  Make(GetParam().behaviour);
  Lines heard;
  auto ad = Interstitial(heard);
  ad->LoadAd({});
  net->Update(Delay(AdKind::Interstitial));
  ad->Show();
  net->Update(0);
  EXPECT_EQ(heard, GetParam().heard);
  EXPECT_FALSE(ad->IsLoaded());
}

// A failed load is followed by a second failure, NotReady, because there is nothing to show. With
// fail-show the load succeeds and the failure comes from Show. The last case sets other kinds and
// must leave the interstitial filling.
INSTANTIATE_TEST_SUITE_P(
    Modes, InterstitialModeTest,
    ::testing::Values(ModeCase{"interstitial=fill", {"loaded", "opening"}},
                      ModeCase{"interstitial=nofill",
                               {"failed load " + Num(AdErrorCode::NoFill), "failed show " + Num(AdErrorCode::NotReady)}},
                      ModeCase{"interstitial=fail-load", {"failed load " + Num(AdErrorCode::Network),
                                                          "failed show " + Num(AdErrorCode::NotReady)}},
                      ModeCase{"interstitial=fail-show", {"loaded", "failed show " + Num(AdErrorCode::Internal)}},
                      ModeCase{"video=nofill,banner=nofill", {"loaded", "opening"}}));

TEST_F(LocalAdNetworkTest, AReleasedInterstitialRaisesNothingMore) {
  Make();
  Lines heard;
  auto pending = Interstitial(heard);
  pending->LoadAd({});
  pending->Destroy();
  auto failing = Interstitial(heard);
  failing->Show();  // its failure is already posted when it is released
  failing->Destroy();
  net->Update(10);
  // Destroy drops both the load still under way and the failure already posted. The calls after it
  // check that a destroyed handle cannot start new work either.
  EXPECT_TRUE(heard.empty());
  pending->Show();
  pending->LoadAd({});
  net->Update(10);
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(pending->IsLoaded());
}

TEST_F(LocalAdNetworkTest, BannerIsAnAdaptiveBottomStripThatRefreshes) {
  Make();
  // At 480 dpi a unit is 480 / 160 = 3 pixels, so 1080 pixels make 360 units. The expected heights
  // fit 15% of the width held between 50 and 90: 360 gives 54, 728 gives 109.2 and is cut to 90,
  // 300 gives 45 and is raised to 50.
  AdSize full = net->AdaptiveBannerSize(FULL_WIDTH);
  EXPECT_EQ(full.width, 360);  // 1080 px at 3 px per unit
  EXPECT_EQ(full.height, 54);
  EXPECT_EQ(net->AdaptiveBannerSize(728).height, 90);
  EXPECT_EQ(net->AdaptiveBannerSize(300).height, 50);

  auto banner = net->CreateBanner("unit", full, AdPosition::Bottom);
  int loads = 0;
  banner->OnAdLoaded.Subscribe([&] { ++loads; });
  banner->LoadAd({});
  banner->Show();
  // 54 units at 3 pixels each. The height is known before the load ends, but Banner() stays empty
  // until there is an ad to draw, even though Show was already called.
  EXPECT_FLOAT_EQ(banner->GetHeightInPixels(), 162.0f);
  EXPECT_FALSE(net->Banner());
  net->Update(Delay(AdKind::Banner));
  EXPECT_EQ(loads, 1);
  auto strip = net->Banner();
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->position, AdPosition::Bottom);
  EXPECT_FLOAT_EQ(strip->heightPixels, 162.0f);
  EXPECT_FALSE(strip->ad.picture.empty());
  // The refresh is timed from the finished load: half a second short brings no new ad, and the
  // remaining half second brings the second one.
  net->Update(options.bannerRefresh - 0.5);
  EXPECT_EQ(loads, 1);
  net->Update(0.5);
  EXPECT_EQ(loads, 2);

  net->SetScreen(640, 1136, 0);  // no density reported: one pixel per unit
  EXPECT_EQ(net->AdaptiveBannerSize(FULL_WIDTH).width, 640);
}

TEST_F(LocalAdNetworkTest, BannerWithoutFillFailsEveryRefreshAndShowsNothing) {
  Make("banner=nofill");
  auto banner = net->CreateBanner("unit", net->AdaptiveBannerSize(FULL_WIDTH), AdPosition::Bottom);
  Lines heard;
  banner->OnAdLoaded.Subscribe([&] { heard.push_back("loaded"); });
  banner->OnAdFailedToLoad.Subscribe([&](const AdError& e) { heard.push_back(e.message); });
  banner->LoadAd({});
  banner->Show();
  // One step covers both the first load and the refresh after it, so a single Update has to run
  // work that falls due on the way. A failed load does not stop the refreshing, hence two
  // failures.
  net->Update(Delay(AdKind::Banner) + options.bannerRefresh);
  EXPECT_EQ(heard, (Lines{"no fill", "no fill"}));
  EXPECT_FALSE(net->Banner());
}

TEST_F(LocalAdNetworkTest, VideoLoadAskedDuringStartUpWaitsForIt) {
  Make();
  VideoListener l;
  net->Initialize(GAME_ID, true, &l);
  // Asked while the service is still starting, so it is held back. After initDelay only the
  // start-up result is heard, and the load answers within a further video delay.
  net->Load(CLIP, &l);
  EXPECT_TRUE(l.heard.empty());
  net->Update(options.initDelay);
  EXPECT_EQ(l.heard, Lines{"init complete"});
  net->Update(Delay(AdKind::Video));
  EXPECT_EQ(l.heard, (Lines{"init complete", "loaded between"}));
  net->Show(CLIP, &l);
  ASSERT_NE(net->Presentation(), nullptr);
  EXPECT_TRUE(net->Presentation()->test) << "test mode shows test ads";
}

TEST_F(LocalAdNetworkTest, VideoServiceWithABadGameIdFailsEverything) {
  Make();
  VideoListener l;
  net->Load(CLIP, &l);  // before any initialisation
  net->Initialize("12345", false, &l);
  net->Load(CLIP, &l);
  net->Show(CLIP, &l);
  // The order of the four lines matters. The load made before Initialize and the Show fail at once
  // and are heard first; the load made during start-up waits for its outcome, so it fails after
  // "init failed" although it was asked before the Show.
  net->Update(options.initDelay + Delay(AdKind::Video));
  EXPECT_EQ(l.heard, (Lines{"failed load between " + Num(VideoLoadError::InitializeFailed),
                            "failed show between " + Num(VideoShowError::NotInitialized), "init failed",
                            "failed load between " + Num(VideoLoadError::InitializeFailed)}));
}

TEST_F(LocalAdNetworkTest, SkippableVideoCountsDownAndMaySkipAfterFiveSeconds) {
  Make();
  VideoListener l;
  StartVideo(l);
  net->Load(CLIP, &l);
  net->Update(Delay(AdKind::Video));
  l.heard.clear();

  net->Show(CLIP, &l);
  net->Update(0);
  EXPECT_EQ(l.heard, Lines{"start between"});
  // Used only until time moves on. After each later step the presentation is fetched again, as it
  // goes away when the ad ends.
  const AdPresentation* p = net->Presentation();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, AdKind::Video);
  EXPECT_DOUBLE_EQ(p->Remaining(), options.videoLength);
  EXPECT_FALSE(p->CanClose());
  // A running video refuses Close, so the way out before its end is Skip, and that is refused too
  // until skipAfter has passed.
  EXPECT_FALSE(net->Close());
  net->Update(options.skipAfter - 0.25);
  EXPECT_FALSE(net->Presentation()->CanSkip());
  EXPECT_FALSE(net->Skip());
  net->Update(0.25);
  // The countdown runs on real progress: after exactly skipAfter seconds, what remains is the
  // length less that time.
  EXPECT_DOUBLE_EQ(net->Presentation()->Remaining(), options.videoLength - options.skipAfter);
  EXPECT_TRUE(net->Skip());
  EXPECT_EQ(net->Presentation(), nullptr);
  EXPECT_EQ(l.heard, Lines{"start between"});
  net->Update(0);
  EXPECT_EQ(l.heard, (Lines{"start between", "complete between skipped"}));

  // Showing uses up the loaded ad, so a second Show without a new Load fails as NotReady.
  net->Show(CLIP, &l);  // the shown ad was used up
  net->Update(options.videoLength);
  EXPECT_EQ(l.heard.back(), "failed show between " + Num(VideoShowError::NotReady));
}

TEST_F(LocalAdNetworkTest, RewardedVideoCannotBeSkippedAndEndsCompleted) {
  Make();
  VideoListener l;
  StartVideo(l);
  net->Load(REWARD, &l);
  net->Update(Delay(AdKind::Rewarded));
  l.heard.clear();
  // Drops the trace of the load, so the comparison at the end covers the showing alone.
  rec.Clear();

  net->Show(REWARD, &l);
  net->Update(options.rewardedLength - 0.5);
  ASSERT_NE(net->Presentation(), nullptr);
  EXPECT_FALSE(net->Presentation()->skippableAfter);
  EXPECT_FALSE(net->Skip());
  net->Update(0.5);
  EXPECT_EQ(net->Presentation(), nullptr);
  // No Update came between Show and the long step, so start is delivered there and completion half
  // a second later, in that order. The state is completed rather than skipped.
  EXPECT_EQ(l.heard, (Lines{"start reward", "complete reward completed"}));
  EXPECT_EQ(rec.lines, (Lines{"rewarded show", "rewarded opened", "rewarded complete completed"}));
}

struct VideoModeCase {
  const char* behaviour;
  Lines heard;  // after load and one show of the rewarded placement
};
void PrintTo(const VideoModeCase& c, std::ostream* os) { *os << c.behaviour; }

class VideoModeTest : public LocalAdNetworkTest, public ::testing::WithParamInterface<VideoModeCase> {};

TEST_P(VideoModeTest, LoadAndShowEndAsTheModeSays) {
  Make(GetParam().behaviour);
  VideoListener l;
  StartVideo(l);
  l.heard.clear();
  net->Load(REWARD, &l);
  net->Update(Delay(AdKind::Rewarded));
  net->Show(REWARD, &l);
  net->Update(0);
  EXPECT_EQ(l.heard, GetParam().heard);
}

// The same modes give other codes than for interstitials: a failed load is Internal instead of
// Network, and a failed show is VideoPlayerError instead of Internal. The video mode does not
// touch the rewarded kind, as the second case shows.
INSTANTIATE_TEST_SUITE_P(
    Modes, VideoModeTest,
    ::testing::Values(
        VideoModeCase{"rewarded=fill", {"loaded reward", "start reward"}},
        VideoModeCase{"video=nofill", {"loaded reward", "start reward"}},
        VideoModeCase{"rewarded=nofill",
                      {"failed load reward " + Num(VideoLoadError::NoFill),
                       "failed show reward " + Num(VideoShowError::NotReady)}},
        VideoModeCase{"rewarded=fail-load",
                      {"failed load reward " + Num(VideoLoadError::Internal),
                       "failed show reward " + Num(VideoShowError::NotReady)}},
        VideoModeCase{"rewarded=fail-show",
                      {"loaded reward", "failed show reward " + Num(VideoShowError::VideoPlayerError)}}));

TEST_F(LocalAdNetworkTest, OneFullScreenAdAtATime) {
  Make();
  VideoListener l;
  StartVideo(l);
  net->Load(CLIP, &l);
  Lines heard;
  auto ad = Interstitial(heard);
  ad->LoadAd({});
  net->Update(Delay(AdKind::Interstitial));
  // Removes anything the video load has reported by now, so the refused show is the one line left
  // to compare. The interstitial keeps the screen.
  l.heard.clear();
  ad->Show();
  net->Show(CLIP, &l);
  net->Update(0);
  EXPECT_EQ(l.heard, Lines{"failed show between " + Num(VideoShowError::AlreadyShowing)});
  EXPECT_EQ(net->Presentation()->kind, AdKind::Interstitial);
}

TEST_F(LocalAdNetworkTest, AForgottenListenerHearsNothingButTheWorkIsDone) {
  Make();
  VideoListener stays;
  StartVideo(stays);
  {
    VideoListener goes;
    net->Load(CLIP, &goes);
    net->Update(Delay(AdKind::Video));
    EXPECT_EQ(goes.heard, Lines{"loaded between"});
    net->Show(CLIP, &goes);
    // Must come before the block ends, because the listener is destroyed there while its video is
    // still on screen and its start is not yet delivered.
    net->Forget(&goes);
  }
  net->Update(options.videoLength);
  EXPECT_EQ(net->Presentation(), nullptr) << "the video still plays to its end";
  // Forgetting the listener silences the trace too: neither the opening nor the completion is
  // recorded, though the presentation still ends on time.
  EXPECT_EQ(rec.Count("video opened"), 0);
  EXPECT_EQ(rec.Count("video complete completed"), 0);
}

TEST_F(LocalAdNetworkTest, HandlesOutlivingTheNetworkAreInert) {
  Make();
  Lines heard;
  auto ad = Interstitial(heard);
  auto banner = net->CreateBanner("unit", {320, 50}, AdPosition::Bottom);
  // The handles are shared pointers and live on without the network. Their calls must do nothing,
  // and queries give plain defaults: not loaded and a height of 0.
  net.reset();
  ad->LoadAd({});
  ad->Show();
  banner->LoadAd({});
  EXPECT_FALSE(ad->IsLoaded());
  EXPECT_EQ(banner->GetHeightInPixels(), 0.0f);
  ad->Destroy();
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace quintaro
