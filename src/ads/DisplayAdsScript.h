// The display advertising of the game: one adaptive banner docked at the bottom for the whole
// run, whose height is reported once to its owner, and one interstitial kept loaded for the
// moments between screens.
//
// Every continuation handed to ShowInterstitial runs exactly once: when the interstitial closes,
// when it fails to show, or at once when none is ready. It never runs again because a later
// interstitial fails to load; a continuation that ran twice would take a waiting cover down
// twice and ask for a store review twice.
//
// The service's events arrive on the frame loop; this class never waits for anything.
#pragma once

#include <functional>
#include <memory>

#include "platform/sdk/AdNetwork.h"

namespace quintaro {

class DisplayAdsScript final {
 public:
  explicit DisplayAdsScript(DisplayAdSdk& sdk, AdDebugLog log = {});
  DisplayAdsScript(const DisplayAdsScript&) = delete;
  DisplayAdsScript& operator=(const DisplayAdsScript&) = delete;

  // Configures the test devices, initialises the service, then puts up the banner and requests
  // the first interstitial. callback gets the banner's height in screen pixels, on its first
  // load only.
  void InitAds(std::function<void(float)> callback);
  void RequestBanner();
  // Makes and loads a new interstitial; the previous handle is left as it is.
  void RequestInterstitial();
  bool IsInterstitialLoaded() const;
  // Shows the loaded interstitial and runs callback when it is over; with none loaded, runs
  // callback at once and asks for a fresh interstitial.
  void ShowInterstitial(std::function<void()> callback);

  // The component's enabled state: a disabled one is passed over by the controller's
  // ShowInterstitial. Its event handlers keep working.
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsActiveAndEnabled() const { return enabled_; }

  void HandleAdLoaded();
  void HandleAdFailedToLoad(const AdError& error);
  void HandleAdOpened();
  void HandleAdClosed();
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const AdError& error);
  void HandleInterstitialFailedToShow(const AdError& error);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();

 private:
  static AdRequest CreateAdRequest() { return AdRequest{}; }
  void RunInterstitialContinuation();
  void Log(std::string_view line) const;
  // Wraps a handler so that it does nothing once this object is gone: the handles may outlive it.
  template <typename... Args>
  std::function<void(Args...)> Bind(void (DisplayAdsScript::*handler)(Args...));

  DisplayAdSdk& _sdk;
  AdDebugLog _log;
  bool enabled_ = true;
  std::shared_ptr<BannerAd> bannerHandle;
  std::shared_ptr<InterstitialAd> interstitial;
  std::function<void(float)> _callback_init;
  // The continuation of the interstitial on screen; emptied when it runs.
  std::function<void()> _callback_interstitial;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace quintaro
