// The controller's side of advertising: making the local network and the two ad components when
// the controller is created, starting the video ads before the first frame, pumping the network
// once a frame, and the one way screens show a full-screen ad between two steps of play.
#include "game/GameAds.h"

#include <string>

#include "ads/ShowInterstitial.h"
#include "ads/VideoPlacements.h"
#include "game/Game.h"
#include "platform/loop/App.h"
#include "platform/scene/Button.h"
#include "platform/scene/DebugLog.h"
#include "platform/scene/Trace.h"
#include "platform/sdk/AdNetworkConfig.h"
#include "ui/AdScreen.h"

namespace quintaro {

namespace {

// Ad lines of the session trace: {"event": "ad", "kind": ..., "what": ..., "state": ...}.
AdTraceSink ToSceneTrace(Scene& scene) {
  return [&scene](const AdTrace& t) {
    TraceEvent e = scene.Trace().Event("ad");
    e.Str("kind", t.kind).Str("what", t.what);
    if (!t.state.empty()) e.Str("state", t.state);
  };
}

}  // namespace

void Game::CreateAds() {
  const Vec2 screenPx = host.app.ScreenSize();

  // Ad events (and a QUINTARO_ADS entry that does not parse) go to the debug log in every build.
  const AdDebugLog log = [](std::string_view line) { DebugLog(line); };

  LocalAdNetworkOptions options;
  options.behaviour = host.adBehaviour;
  options.placements = GameVideoPlacements();
  options.screenWidthPx = static_cast<int>(screenPx.x);
  options.screenHeightPx = static_cast<int>(screenPx.y);
  options.dpi = host.app.ScreenDpi();
  options.trace = ToSceneTrace(GetScene());
  options.log = log;
  ads = std::make_unique<GameAds>(std::move(options), log);
  ads->pumpedNs = GetScene().GameTimeNs();
}

void Game::InitAds() {
  const Vec2 screenPx = host.app.ScreenSize();

  // The ads draw over everything the game shows, on their own layer.
  Node* layer = GetScene().Find("AdView");
  if (!layer) {
    layer = Node::Create("AdView");
    layer->SetParent(&GetScene().Root());
  }
  // A close or skip takes the ad off at once; what follows from it (closed, complete and the
  // caller's continuation) comes with the next pump.
  AdScreen* adScreen = layer->AddComponent<AdScreen>();
  AdScreen::Handlers taps;
  taps.close = [this] {
    if (ads->network.Close()) PresentAds();
  };
  taps.skip = [this] {
    if (ads->network.Skip()) PresentAds();
  };
  adScreen->Setup({canvas.W_WIDTH, canvas.W_HEIGHT}, screenPx.y, std::move(taps));
  ads->screen = adScreen;

  ads->display.InitAds([this, screenHeight = screenPx.y](float pixels) {
    canvas.BANNER_HEIGHT = BannerHeightFromPixels(canvas.W_HEIGHT, pixels, screenHeight);
    Trace("banner_height").Double("pixels", pixels).Double("height", canvas.BANNER_HEIGHT);
  });
}

void Game::InitVideoAds() { ads->video.InitializeAds(true); }

void Game::UpdateAds() {
  // The network runs on the scene's game time (exact nanoseconds), so a virtual clock steps it
  // exactly and nothing drifts over a long session.
  const std::int64_t now = GetScene().GameTimeNs();
  const std::int64_t step = now - ads->pumpedNs;
  ads->pumpedNs = now;
  ads->network.Update(static_cast<double>(step) * 1e-9);
  PresentAds();
}

void Game::PresentAds() {
  if (AdScreen* adScreen = ads->screen.Get()) adScreen->Present(ads->network.Presentation(), ads->network.Banner());
}

void Game::AttachRewardedVideo(Node* button) {
  // The component knows the button only through these two hooks; the checked handle keeps a
  // late removal from reaching a button that has gone.
  Ref<Button> target = button->GetComponent<Button>();
  AdButtonHooks hooks;
  hooks.addClickListener = [target](std::function<void()> listener) {
    if (Button* b = target.Get()) b->AddClickHandler(std::move(listener));
  };
  hooks.removeAllClickListeners = [target] {
    if (Button* b = target.Get()) b->RemoveAllClickHandlers();
  };
  ads->rewarded = std::make_unique<RewardedAdsButton>(ads->network, std::move(hooks), false, ToSceneTrace(GetScene()));
  ads->rewarded->LoadAd([this](bool watched) { OnVideoResult(watched); });
}

void Game::ShowInterstitial(std::function<void()> callback) {
  quintaro::ShowInterstitial(ads->display, ads->video, std::move(callback), ToSceneTrace(GetScene()));
  // An ad that went up in that call is drawn from this frame on, not from the next pump.
  PresentAds();
}

}  // namespace quintaro
