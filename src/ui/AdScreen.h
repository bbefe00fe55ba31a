// What the desktop's ad network has on screen, drawn over the whole game: the banner strip docked
// at the bottom, and the full-screen house ad, with a close button for an interstitial, or for a
// video its countdown and, once the placement allows it, a skip button.
//
// It draws what it is given and decides nothing: the player's close and skip go to the handlers,
// and the next Present says what is on screen then. Our house-ad pictures are used when the
// resource tree has them; without them each ad is drawn as a coloured card with its caption.
//
// Scripted sessions reach the two buttons as the taps "adclose" and "adskip"; they are registered
// once the full-screen layer has been built, and are hidden (not hit) while nothing applies.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/scene/Geometry.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdNetworkLocal.h"

namespace quintaro {

class Button;
class Image;
class Label;

class AdScreen final : public Component {
 public:
  struct Handlers {
    std::function<void()> close;
    std::function<void()> skip;
  };

  // canvas: W_WIDTH x W_HEIGHT; screenHeightPx: the screen the network measures its banner on.
  void Setup(Vec2 canvas, float screenHeightPx, Handlers handlers);

  // Call after every pump of the network (and after a close or skip) with what it shows.
  void Present(const AdPresentation* full, const std::optional<BannerPresentation>& banner);

  bool FullScreenShown() const;
  bool BannerShown() const;
  // The countdown text of the video on screen ("" when none), and the skip button's caption.
  std::string CountdownText() const;
  std::string SkipText() const;

 private:
  void BuildFull();
  void BuildBanner();
  void PresentFull(const AdPresentation& ad);
  void PresentBanner(const BannerPresentation& banner);

  Vec2 canvas_{640, 1136};
  float screenHeightPx_ = 1136;
  Handlers handlers_;

  Ref<Node> full_;
  Ref<Image> fullPicture_;
  Ref<Label> fullTitle_;
  Ref<Label> fullCaption_;
  Ref<Label> fullTag_;
  Ref<Node> closeButton_;
  Ref<Label> countdown_;
  Ref<Node> progress_;
  Ref<Node> skipButton_;
  Ref<Button> skip_;
  Ref<Label> skipLabel_;
  std::string fullPictureName_;

  Ref<Node> banner_;
  Ref<Image> bannerStrip_;
  Ref<Image> bannerPicture_;
  Ref<Label> bannerCaption_;
  Ref<Label> bannerTag_;
  std::string bannerPictureName_;
};

}  // namespace quintaro
