/*
 * Turns button clicks into rewarded video shows and reports each outcome to one stored callback.
 * LoadAd picks the placement, keeps the callback and starts a load; the service's answer sets
 * _isLoaded, which ShowAd tests on every click. A completed show reports true and loads the next
 * video, so the callback is kept and can run many times.
 */
#include "ads/RewardedAdsButton.h"

#include <utility>

#include "ads/VideoPlacements.h"

namespace quintaro {

RewardedAdsButton::RewardedAdsButton(VideoAdSdk& sdk, AdButtonHooks button, bool onIphone, AdTraceSink trace)
    : _sdk(sdk), _showAdButton(std::move(button)), _onIphone(onIphone), _trace(std::move(trace)) {
  if (_showAdButton.addClickListener) _showAdButton.addClickListener([this] { ShowAd(); });
}

RewardedAdsButton::~RewardedAdsButton() {
  // Load and Show gave the service this object as their listener, so it has to let go before the
  // members are destroyed.
  _sdk.Forget(this);
  if (_showAdButton.removeAllClickListeners) _showAdButton.removeAllClickListeners();
}

void RewardedAdsButton::LoadAd(std::function<void(bool)> callback) {
  _adUnitId = _onIphone ? IOS_REWARDED_PLACEMENT : ANDROID_REWARDED_PLACEMENT;
  _callback = std::move(callback);
  _sdk.Load(_adUnitId, this);
}

void RewardedAdsButton::ShowAd() {
  if (_isLoaded)
    _sdk.Show(_adUnitId, this);
  else {
    if (_log) _log("ad: rewarded press refused: no video is loaded (\"NO VIDEO AVAILABLE\")");
    Report(false);
  }
}

void RewardedAdsButton::OnAdLoaded(std::string_view placementId) {
  if (placementId == _adUnitId) _isLoaded = true;
}

void RewardedAdsButton::OnAdFailedToLoad(std::string_view, VideoLoadError, std::string_view) { _isLoaded = false; }

void RewardedAdsButton::OnShowFailure(std::string_view, VideoShowError, std::string_view) {
  // Still loaded, and not reloaded: the next click tries the same video again.
  Report(false);
}

void RewardedAdsButton::OnShowStart(std::string_view) {}

void RewardedAdsButton::OnShowClick(std::string_view) {}

void RewardedAdsButton::OnShowComplete(std::string_view placementId, ShowCompletionState state) {
  // A skipped or undetermined show earns nothing and leaves the video loaded for the next click.
  if (placementId != _adUnitId || state != ShowCompletionState::Completed) return;
  Report(true);
  // Cleared before Load, so that a load answered inside the call is not overwritten with false.
  _isLoaded = false;
  _sdk.Load(_adUnitId, this);
}

void RewardedAdsButton::Report(bool watched) {
  if (_trace) _trace({AdKindName(AdKind::Rewarded), "result", watched ? "true" : "false"});
  if (_callback) _callback(watched);
}

}  // namespace quintaro
