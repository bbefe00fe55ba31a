/*
 * Runs one banner and one interstitial by reacting to the ad service's events. InitAds configures
 * the service and requests both; each request creates a handle, subscribes member handlers through
 * Bind, then loads. Two stored continuations carry results back to the owner: the banner's first
 * load spends one, and an interstitial's close, failed show or failed load spends the other. The
 * handles are null until a request has been made, so the public queries test them first, while the
 * handlers rely on the request that subscribed them.
 */
#include "ads/DisplayAdsScript.h"

#include <string>
#include <utility>

#include "platform/system/BuildSettings.h"

namespace quintaro {

DisplayAdsScript::DisplayAdsScript(DisplayAdSdk& sdk, AdDebugLog log) : _sdk(sdk), _log(std::move(log)) {}

// The weak pointer watches _alive, which dies with this object, so an event arriving later finds
// it expired and returns before the raw this is used.
template <typename... Args>
std::function<void(Args...)> DisplayAdsScript::Bind(void (DisplayAdsScript::*handler)(Args...)) {
  return [this, handler, alive = std::weak_ptr<int>(_alive)](Args... args) {
    if (alive.expired()) return;
    (this->*handler)(args...);
  };
}

void DisplayAdsScript::InitAds(std::function<void(float)> callback) {
  RequestConfiguration config;
  config.testDeviceIds.emplace_back(settings::AdTestDeviceId());
  _sdk.SetRequestConfiguration(config);
  _sdk.Initialize([] {});
  // Stored before the banner is requested, because HandleAdLoaded ignores a load that finds no
  // callback and the height would then go unreported.
  _callback_init = std::move(callback);
  RequestBanner();
  RequestInterstitial();
}

void DisplayAdsScript::RequestBanner() {
  bannerHandle = _sdk.CreateBanner(settings::AdBannerUnitId(), _sdk.AdaptiveBannerSize(FULL_WIDTH), AdPosition::Bottom);
  // Subscribing comes before LoadAd, so even an event raised inside that call reaches its handler.
  bannerHandle->OnAdLoaded.Subscribe(Bind(&DisplayAdsScript::HandleAdLoaded));
  bannerHandle->OnAdFailedToLoad.Subscribe(Bind(&DisplayAdsScript::HandleAdFailedToLoad));
  bannerHandle->OnAdOpening.Subscribe(Bind(&DisplayAdsScript::HandleAdOpened));
  bannerHandle->OnAdClosed.Subscribe(Bind(&DisplayAdsScript::HandleAdClosed));
  bannerHandle->LoadAd(CreateAdRequest());
  bannerHandle->Show();
}

void DisplayAdsScript::RequestInterstitial() {
  interstitial = _sdk.CreateInterstitial(settings::AdInterstitialUnitId());
  interstitial->OnAdLoaded.Subscribe(Bind(&DisplayAdsScript::HandleInterstitialLoaded));
  interstitial->OnAdFailedToLoad.Subscribe(Bind(&DisplayAdsScript::HandleInterstitialFailedToLoad));
  interstitial->OnAdFailedToShow.Subscribe(Bind(&DisplayAdsScript::HandleInterstitialFailedToShow));
  interstitial->OnAdOpening.Subscribe(Bind(&DisplayAdsScript::HandleInterstitialOpened));
  interstitial->OnAdClosed.Subscribe(Bind(&DisplayAdsScript::HandleInterstitialClosed));
  interstitial->LoadAd(CreateAdRequest());
}

bool DisplayAdsScript::IsInterstitialLoaded() const { return interstitial && interstitial->IsLoaded(); }

void DisplayAdsScript::ShowInterstitial(std::function<void()> callback) {
  if (interstitial && interstitial->IsLoaded()) {
    // Must be in place before Show, since the close and failure handlers take the continuation
    // from this member.
    _callback_interstitial = std::move(callback);
    interstitial->Show();
    return;
  }
  // With nothing ready the callback is run directly and not stored, so a failure of the request
  // made below has no continuation of this call to run a second time.
  if (callback) callback();
  if (interstitial) interstitial->Destroy();
  RequestInterstitial();
  Log("Interstitial is not ready yet.");
}

void DisplayAdsScript::HandleAdLoaded() {
  if (!_callback_init) return;
  // Later refreshes of the banner come here too; only the first one reports the height.
  auto callback = std::exchange(_callback_init, {});
  callback(bannerHandle->GetHeightInPixels());
}

void DisplayAdsScript::HandleAdFailedToLoad(const AdError& error) {
  Log("HandleFailedToReceiveAd event received with message: " + error.message);
}

void DisplayAdsScript::HandleAdOpened() { Log("HandleAdOpened event received"); }

void DisplayAdsScript::HandleAdClosed() { Log("HandleAdClosed event received"); }

void DisplayAdsScript::HandleInterstitialLoaded() { Log("HandleInterstitialLoaded event received."); }

void DisplayAdsScript::HandleInterstitialFailedToLoad(const AdError&) {
  // Nothing is requested again: the display interstitial stays unavailable for this run.
  interstitial->Destroy();
  RunInterstitialContinuation();
}

// Unlike a close, a failed show requests no successor here; it releases the caller, whose screen
// would otherwise keep waiting.
void DisplayAdsScript::HandleInterstitialFailedToShow(const AdError&) {
  interstitial->Destroy();
  RunInterstitialContinuation();
}

void DisplayAdsScript::HandleInterstitialOpened() { Log("HandleInterstitialOpened event received"); }

void DisplayAdsScript::HandleInterstitialClosed() {
  interstitial->Destroy();
  // The next interstitial is on its way before the caller's screen moves on.
  RequestInterstitial();
  RunInterstitialContinuation();
}

void DisplayAdsScript::RunInterstitialContinuation() {
  // Taken out before it runs, so that it runs once: a failed load of the next interstitial,
  // after a close, must not run the closed one's continuation again.
  auto callback = std::exchange(_callback_interstitial, {});
  if (callback) callback();
}

void DisplayAdsScript::Log(std::string_view line) const {
  if (_log) _log(line);
}

}  // namespace quintaro
