// The advertising the controller is linked to, on the desktop's local ad network: the network
// itself, the display component (bottom banner and interstitial), the between-screens video and,
// once the free credits popup has been built, the rewarded video of its watch-ad button.
//
// The controller owns one of these for its whole life and pumps the network once a frame with
// the scene's game time; every ad event, and so every continuation, is delivered from that pump.
// Members are declared so that the components, which are the network's listeners, are destroyed
// before the network.
#pragma once

#include <cstdint>
#include <memory>

#include "ads/DisplayAdsScript.h"
#include "ads/RewardedAdsButton.h"
#include "ads/VideoAdsScript.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdNetworkLocal.h"

namespace quintaro {

class AdScreen;

struct GameAds {
  GameAds(LocalAdNetworkOptions options, AdDebugLog log)
      : network(std::move(options)), display(network, std::move(log)), video(network, false) {}

  LocalAdNetwork network;
  DisplayAdsScript display;
  VideoAdsScript video;
  std::unique_ptr<RewardedAdsButton> rewarded;
  Ref<AdScreen> screen;
  std::int64_t pumpedNs = 0;  // the game time the network has been advanced to
};

}  // namespace quintaro
