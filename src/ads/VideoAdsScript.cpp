/*
 * Keeps one video placement loaded and runs a one-shot callback when its show ends. InitializeAds
 * leads to OnInitializationComplete, which loads only if autoLoad was set; OnAdLoaded then raises
 * _isLoaded. A completed or skipped show runs the callback and loads the next video, while a
 * failed one only runs the callback.
 */
#include "ads/VideoAdsScript.h"

#include <utility>

#include "ads/VideoPlacements.h"
#include "platform/system/BuildSettings.h"

namespace quintaro {

// The last two initialisers copy members set above them, so _gameId and _adUnitId must stay
// declared after those in the class.
VideoAdsScript::VideoAdsScript(VideoAdSdk& sdk, bool onIphone)
    : _sdk(sdk),
      _androidGameId(settings::VideoAndroidGameId()),
      _iOSGameId(settings::VideoIosGameId()),
      _testMode(settings::VideoTestMode()),
      _androidAdUnitId(ANDROID_INTERSTITIAL_PLACEMENT),
      _iOsAdUnitId(IOS_INTERSTITIAL_PLACEMENT),
      _gameId(onIphone ? _iOSGameId : _androidGameId),
      _adUnitId(onIphone ? _iOsAdUnitId : _androidAdUnitId) {}

VideoAdsScript::~VideoAdsScript() { _sdk.Forget(this); }

void VideoAdsScript::InitializeAds(bool autoLoad) {
  // Set before Initialize, because OnInitializationComplete reads it to decide whether to load.
  _isAutoLoad = autoLoad;
  _sdk.Initialize(_gameId, _testMode, this);
}

void VideoAdsScript::ShowAd(std::function<void()> callback) {
  _callback = std::move(callback);
  _sdk.Show(_adUnitId, this);
}

void VideoAdsScript::OnInitializationComplete() {
  _isInitialized = true;
  if (_isAutoLoad) _sdk.Load(_adUnitId, this);
}

void VideoAdsScript::OnInitializationFailed(VideoInitError, std::string_view) { _isInitialized = false; }

void VideoAdsScript::OnAdLoaded(std::string_view placementId) {
  if (placementId == _adUnitId) _isLoaded = true;
}

void VideoAdsScript::OnAdFailedToLoad(std::string_view, VideoLoadError, std::string_view) {}

void VideoAdsScript::OnShowFailure(std::string_view placementId, VideoShowError, std::string_view) {
  // The ad stays loaded and nothing is reloaded: the next fallback tries to show it again.
  if (placementId == _adUnitId) RunCallback();
}

void VideoAdsScript::OnShowStart(std::string_view) {}

void VideoAdsScript::OnShowClick(std::string_view) {}

void VideoAdsScript::OnShowComplete(std::string_view placementId, ShowCompletionState) {
  if (placementId != _adUnitId) return;
  RunCallback();
  // Lowered before Load, so an answer given inside that call can raise it again.
  _isLoaded = false;
  _sdk.Load(_adUnitId, this);
}

void VideoAdsScript::RunCallback() {
  // Emptied before it runs, so a continuation that shows the next ad keeps its own callback.
  auto callback = std::exchange(_callback, {});
  if (callback) callback();
}

}  // namespace quintaro
