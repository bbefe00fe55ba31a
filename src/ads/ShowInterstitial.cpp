/*
 * Picks the display interstitial, the video or no ad, in that order, and wraps the caller's
 * callback so that its running is traced.
 */
#include "ads/ShowInterstitial.h"

#include <string_view>
#include <utility>

namespace quintaro {

namespace {

// The sink is copied because the lambda can outlive the reference. The kind stays a view, so its
// text must outlive the lambda.
std::function<void()> Continuation(std::string_view kind, std::function<void()> callback, const AdTraceSink& trace) {
  return [kind, callback = std::move(callback), trace] {
    if (trace) trace({kind, "continue"});
    if (callback) callback();
  };
}

}  // namespace

void ShowInterstitial(DisplayAdsScript& displayAds, VideoAdsScript& videoAds, std::function<void()> callback,
                      const AdTraceSink& trace) {
  if (displayAds.IsActiveAndEnabled() && displayAds.IsInterstitialLoaded()) {
    displayAds.ShowInterstitial(Continuation(AdKindName(AdKind::Interstitial), std::move(callback), trace));
  } else if (videoAds.IsLoaded()) {
    videoAds.ShowAd(Continuation(AdKindName(AdKind::Video), std::move(callback), trace));
  } else {
    Continuation("none", std::move(callback), trace)();
  }
}

}  // namespace quintaro
