// The watch-a-video button's behaviour: a click shows a rewarded video when one is loaded, and
// the owner's result handler hears true for each video watched to its end (a new one is then
// loaded), false when the click comes before a video is ready or the show fails, and nothing
// when a video is skipped or ends undetermined. A failed load is not retried.
//
// It knows its button only through the two hooks it needs: adding its click listener when it is
// attached, and removing the button's click listeners when it goes away (so no click can reach a
// destroyed object). The button stays usable throughout: a click before a video is ready has to
// reach ShowAd to be answered with false.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/sdk/AdNetwork.h"

namespace quintaro {

struct AdButtonHooks {
  std::function<void(std::function<void()>)> addClickListener;
  std::function<void()> removeAllClickListeners;
};

class RewardedAdsButton final : public VideoLoadListener, public VideoShowListener {
 public:
  // Attaching: subscribes ShowAd to the button's click. trace hears each result it reports.
  RewardedAdsButton(VideoAdSdk& sdk, AdButtonHooks button, bool onIphone, AdTraceSink trace = {});
  ~RewardedAdsButton();
  RewardedAdsButton(const RewardedAdsButton&) = delete;
  RewardedAdsButton& operator=(const RewardedAdsButton&) = delete;

  void LoadAd(std::function<void(bool)> callback);
  // A rewarded video is loaded: a press would show it.
  bool IsLoaded() const { return _isLoaded; }
  void ShowAd();

  void OnAdLoaded(std::string_view placementId) override;
  void OnAdFailedToLoad(std::string_view placementId, VideoLoadError error, std::string_view message) override;
  void OnShowFailure(std::string_view placementId, VideoShowError error, std::string_view message) override;
  void OnShowStart(std::string_view placementId) override;
  void OnShowClick(std::string_view placementId) override;
  void OnShowComplete(std::string_view placementId, ShowCompletionState state) override;

 private:
  void Report(bool watched);

  VideoAdSdk& _sdk;
  AdButtonHooks _showAdButton;
  bool _onIphone;
  AdTraceSink _trace;
  std::string _adUnitId;
  bool _isLoaded = false;
  std::function<void(bool)> _callback;
};

}  // namespace quintaro
