// Keeps one skippable full-screen video loaded, shown between screens when no display
// interstitial is ready. It loads again after every show that ends, completed or skipped; a
// failed load is not retried, so after one the fallback stays unavailable for the run.
//
// The service holds a plain pointer to this object as its listener; it is forgotten by the
// service when this object goes away.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/sdk/AdNetwork.h"

namespace quintaro {

class VideoAdsScript final : public VideoInitializationListener, public VideoLoadListener, public VideoShowListener {
 public:
  // onIphone picks the iOS game id and placement; anything else runs as Android.
  VideoAdsScript(VideoAdSdk& sdk, bool onIphone);
  ~VideoAdsScript();
  VideoAdsScript(const VideoAdsScript&) = delete;
  VideoAdsScript& operator=(const VideoAdsScript&) = delete;

  void InitializeAds(bool autoLoad);
  bool IsLoaded() const { return _isLoaded; }
  // Only while IsLoaded; callback runs when the show ends, however it ends.
  void ShowAd(std::function<void()> callback);

  void OnInitializationComplete() override;
  void OnInitializationFailed(VideoInitError error, std::string_view message) override;
  void OnAdLoaded(std::string_view placementId) override;
  void OnAdFailedToLoad(std::string_view placementId, VideoLoadError error, std::string_view message) override;
  void OnShowFailure(std::string_view placementId, VideoShowError error, std::string_view message) override;
  void OnShowStart(std::string_view placementId) override;
  void OnShowClick(std::string_view placementId) override;
  void OnShowComplete(std::string_view placementId, ShowCompletionState state) override;

 private:
  void RunCallback();

  VideoAdSdk& _sdk;
  std::string _androidGameId;
  std::string _iOSGameId;
  bool _testMode = false;
  std::string _androidAdUnitId;
  std::string _iOsAdUnitId;
  std::string _gameId;
  std::string _adUnitId;
  bool _isInitialized = false;
  bool _isLoaded = false;
  bool _isAutoLoad = false;
  std::function<void()> _callback;
};

}  // namespace quintaro
