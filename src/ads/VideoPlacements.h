// The video placements the game shows, by the operating system it runs on. They are fixed names
// agreed with the video ad service, not build settings. The local network is told which of them
// is rewarded (never skippable) and which is the skippable between-screens video.
#pragma once

#include <string_view>
#include <vector>

#include "platform/sdk/AdNetworkLocal.h"

namespace quintaro {

inline constexpr std::string_view ANDROID_INTERSTITIAL_PLACEMENT = "Android_Interstitial";
inline constexpr std::string_view IOS_INTERSTITIAL_PLACEMENT = "iOS_Interstitial";
inline constexpr std::string_view ANDROID_REWARDED_PLACEMENT = "Android_Rewarded";
inline constexpr std::string_view IOS_REWARDED_PLACEMENT = "iOS_Rewarded";

inline std::vector<VideoPlacement> GameVideoPlacements() {
  return {
      {std::string(ANDROID_INTERSTITIAL_PLACEMENT), AdKind::Video, true},
      {std::string(IOS_INTERSTITIAL_PLACEMENT), AdKind::Video, true},
      {std::string(ANDROID_REWARDED_PLACEMENT), AdKind::Rewarded, false},
      {std::string(IOS_REWARDED_PLACEMENT), AdKind::Rewarded, false},
  };
}

}  // namespace quintaro
