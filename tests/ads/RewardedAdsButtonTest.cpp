/*
 * Checks what a rewarded-ad button reports through the bool callback given to LoadAd, and when it
 * asks for another video. Popup joins the real button to a FakeButton and to the simulated network
 * inside AdsWorld; a test clicks, moves the world on with Pump, then compares the collected
 * results with the recorded trace lines. The parameterised test instead hands OnAdLoaded and
 * OnShowComplete to the button itself, over a FakeVideoSdk that lists the calls it receives.
 */
#include "ads/RewardedAdsButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ads/AdsWorld.h"
#include "ads/FakeVideoSdk.h"

namespace quintaro {
namespace {

using testing::AdsWorld;

struct FakeButton {
  std::vector<std::function<void()>> listeners;
  AdButtonHooks Hooks() {
    // Both hooks capture this, so a FakeButton must neither move nor die before the component that
    // holds them. The second hook empties the whole list, including listeners the component did
    // not add.
    return {[this](std::function<void()> l) { listeners.push_back(std::move(l)); }, [this] { listeners.clear(); }};
  }
  void Click() {
    // Runs over a copy because a listener may add or clear listeners, which would invalidate the
    // iterators of the original vector.
    auto copy = listeners;
    for (auto& l : copy) l();
  }
};

// The free credits popup's watch-ad button: its own click sound first, then the component.
struct Popup {
  explicit Popup(std::string_view behaviour = "") : w(behaviour) {
    w.video.InitializeAds(true);
    button.listeners.push_back([this] { w.rec.Mark("CLICK SOUND"); });
    rewarded = std::make_unique<RewardedAdsButton>(w.net, button.Hooks(), false, w.rec.Sink());
    rewarded->LoadAd([this](bool watched) { results.push_back(watched); });
  }
  void SettleLoads() { w.SettleLoads(); }

  // rewarded is declared after w and button so that it is destroyed first: its destructor still
  // clears button's listeners.
  AdsWorld w;
  FakeButton button;
  std::unique_ptr<RewardedAdsButton> rewarded;
  std::vector<bool> results;
};

using Results = std::vector<bool>;

TEST(RewardedAdsButton, PressBeforeAnyVideoHasLoadedCallsBackFalseAtOnce) {
  Popup p;
  p.button.Click();
  // No Pump has run since the click, so the callback must have come from inside Click.
  EXPECT_EQ(p.results, Results{false});
  EXPECT_EQ(p.w.rec.Count("rewarded show"), 0);
  EXPECT_EQ(p.w.rec.lines.back(), "rewarded result false");
  EXPECT_EQ(p.w.rec.Count("CLICK SOUND"), 1);
}

TEST(RewardedAdsButton, VideoWatchedToTheEndCallsBackTrueOnceAndLoadsTheNext) {
  Popup p;
  p.SettleLoads();
  p.button.Click();
  ASSERT_NE(p.w.net.Presentation(), nullptr);
  EXPECT_EQ(p.w.net.Presentation()->kind, AdKind::Rewarded);
  EXPECT_FALSE(p.w.net.Skip()) << "the rewarded video cannot be skipped";
  p.w.Pump(p.w.options.rewardedLength - 0.5);
  EXPECT_TRUE(p.results.empty());
  p.w.Pump(0.5);
  EXPECT_EQ(p.results, Results{true});
  EXPECT_EQ(p.w.rec.Since("rewarded complete completed"),
            (std::vector<std::string>{"rewarded complete completed", "rewarded result true", "rewarded request"}));
  // Time enough for the next video to load, and for a second callback to show up if there were
  // one.
  p.w.Pump(600);
  EXPECT_EQ(p.results, Results{true});

  p.button.Click();  // the next video pays again
  p.w.Pump(p.w.options.rewardedLength);
  EXPECT_EQ(p.results, (Results{true, true}));
}

class RewardedEndTest : public ::testing::TestWithParam<ShowCompletionState> {};

TEST_P(RewardedEndTest, ShowNotCompletedCallsNothingAndLoadsNothing) {
  testing::FakeVideoSdk sdk;
  FakeButton button;
  Results results;
  RewardedAdsButton rewarded(sdk, button.Hooks(), false);
  rewarded.LoadAd([&](bool watched) { results.push_back(watched); });
  // The event is delivered by hand, so the single load in the expected calls is the one LoadAd
  // made.
  rewarded.OnAdLoaded("Android_Rewarded");
  button.Click();
  rewarded.OnShowComplete("Android_Rewarded", GetParam());
  rewarded.OnShowComplete("Android_Interstitial", ShowCompletionState::Completed);  // another placement
  EXPECT_TRUE(results.empty());
  button.Click();  // still loaded: shows again
  EXPECT_EQ(sdk.calls, (std::vector<std::string>{"load Android_Rewarded", "show Android_Rewarded",
                                                 "show Android_Rewarded"}));
}

INSTANTIATE_TEST_SUITE_P(States, RewardedEndTest,
                         ::testing::Values(ShowCompletionState::Skipped, ShowCompletionState::Unknown),
                         [](const auto& state) { return std::string(ShowCompletionStateName(state.param)); });

TEST(RewardedAdsButton, ShowFailureCallsBackFalseAndKeepsTheVideo) {
  Popup p("rewarded=fail-show");
  p.SettleLoads();
  p.button.Click();
  EXPECT_TRUE(p.results.empty());
  // The failure is an event of the next frame; Pump(0) delivers it without moving the clock.
  p.w.Pump(0);
  EXPECT_EQ(p.results, Results{false});
  p.button.Click();
  p.w.Pump(0);
  EXPECT_EQ(p.results, (Results{false, false}));
  EXPECT_EQ(p.w.rec.Count("rewarded show"), 2);
  // Two shows against one request: the failed video stayed loaded and was offered again.
  EXPECT_EQ(p.w.rec.Count("rewarded request"), 1);
}

TEST(RewardedAdsButton, FailedLoadIsNotRetried) {
  Popup p("rewarded=nofill");
  p.w.Pump(600);
  p.button.Click();
  EXPECT_EQ(p.results, Results{false});
  EXPECT_EQ(p.w.rec.Count("rewarded request"), 1);
  EXPECT_EQ(p.w.rec.Count("rewarded show"), 0);
}

TEST(RewardedAdsButton, DestroyedButtonTakesItsListenersAndPendingEventsAway) {
  Popup p;
  p.rewarded.reset();  // its first load is still under way
  EXPECT_TRUE(p.button.listeners.empty());
  // Runs past the moment when the pending load would have reported.
  p.SettleLoads();
  EXPECT_EQ(p.w.rec.Count("rewarded loaded"), 0);
  EXPECT_TRUE(p.results.empty());
}

}  // namespace
}  // namespace quintaro
