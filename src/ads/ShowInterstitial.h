// The one way a screen shows a full-screen ad between two steps of play: the display
// interstitial when its component is enabled and one is loaded, else the fallback video when
// one is loaded, else nothing. callback (may be empty) runs exactly once, when the ad is over or
// at once when none can be shown, so a screen never waits for an ad that cannot come.
#pragma once

#include <functional>

#include "ads/DisplayAdsScript.h"
#include "ads/VideoAdsScript.h"
#include "platform/sdk/AdNetwork.h"

namespace quintaro {

// trace hears {kind, "continue"} as the continuation runs, kind being the ad it followed:
// "interstitial", "video", or "none".
void ShowInterstitial(DisplayAdsScript& displayAds, VideoAdsScript& videoAds, std::function<void()> callback,
                      const AdTraceSink& trace = {});

}  // namespace quintaro
