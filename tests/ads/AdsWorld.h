// The game's ad components on the local network, as the controller wires them, with a trace of
// everything the network, the components and the continuations did. Time moves only through
// Pump, in exact steps.
#pragma once

#include <string>
#include <string_view>

#include "ads/DisplayAdsScript.h"
#include "ads/ShowInterstitial.h"
#include "ads/VideoAdsScript.h"
#include "ads/VideoPlacements.h"
#include "platform/sdk/AdNetworkLocal.h"
#include "platform/sdk/AdTraceRecorder.h"

namespace quintaro::testing {

struct AdsWorld {
  explicit AdsWorld(std::string_view behaviour = "") : net(Options(behaviour)), display(net, rec.Log()), video(net, false) {}

  LocalAdNetworkOptions Options(std::string_view behaviour) {
    LocalAdNetworkOptions o;
    o.behaviour = ParseAdBehaviour(behaviour);
    o.placements = GameVideoPlacements();
    o.screenWidthPx = 1080;
    o.screenHeightPx = 1920;
    o.dpi = 480;
    o.trace = rec.Sink();
    options = o;
    return o;
  }

  // Creation step 7 and start-up step 14 of the controller.
  void Start() {
    display.InitAds([this](float pixels) {
      ++heightCalls;
      bannerPixels = pixels;
    });
    video.InitializeAds(true);
  }
  // Long enough for every first load (and the video's start-up before it) to have come back, in
  // frames, since what a handler asks for starts at the earliest from the frame it runs in.
  void SettleLoads() {
    for (int frame = 0; frame < 8; ++frame) Pump(0.25);
  }
  void Pump(double seconds) { net.Update(seconds); }

  // The controller's ShowInterstitial with a continuation that counts its runs.
  void ShowInterstitial() {
    quintaro::ShowInterstitial(display, video, [this] {
      ++continued;
      rec.Mark("CONTINUATION");
    }, rec.Sink());
  }

  double Delay(AdKind kind) const { return options.loadDelay[static_cast<int>(kind)]; }

  AdTraceRecorder rec;
  LocalAdNetworkOptions options;
  LocalAdNetwork net;
  DisplayAdsScript display;
  VideoAdsScript video;
  int heightCalls = 0;
  float bannerPixels = 0;
  int continued = 0;
};

}  // namespace quintaro::testing
