#include "ui/AdScreen.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "ui/ElementFactory.h"
#include "ui/Palette.h"

namespace quintaro {

namespace {

constexpr const char* AD_FONT = "Fonts/Rambla-Bold";
// The card colours of house ads drawn without their picture.

constexpr Vec2 CARD_SIZE{560, 780};
constexpr float PROGRESS_HEIGHT = 10;
constexpr float BANNER_TAG_COLUMN = 44;  // design units at the banner's left kept for the "Ad" tag


void SetText(Label* label, const std::string& text) {
  if (label && label->Text() != text) label->SetText(text);
}

// Whole seconds still to go, counting a started second as a whole one.
int SecondsLeft(double seconds) { return std::max(0, static_cast<int>(std::ceil(seconds - 1e-9))); }

// Puts a house-ad picture on an image, or, when the resource tree has none, leaves the image as a
// plain card in `card`. Returns whether a picture is shown.
bool ShowPicture(Image* image, std::string& shownName, const std::string& picture, Color card) {
  if (shownName != picture) {
    image->SetSprite(Sprite());
    if (!picture.empty()) image->SetSprite(picture);
    shownName = picture;
  }
  const bool has = static_cast<bool>(image->GetSprite());
  image->SetColor(has ? palette::WHITE : card);
  return has;
}

}  // namespace

void AdScreen::Setup(Vec2 canvas, float screenHeightPx, Handlers handlers) {
  canvas_ = canvas;
  screenHeightPx_ = screenHeightPx > 0 ? screenHeightPx : canvas.y;
  handlers_ = std::move(handlers);
  // The banner first, so that a full-screen ad covers it.
  if (!banner_) BuildBanner();
  if (!full_) BuildFull();
  Present(nullptr, std::nullopt);
}

void AdScreen::BuildBanner() {
  Node* banner = Attach(Node::Create("AdBanner"), &GetNode(), {0, 0});
  // The strip across the screen in the card colour, the picture on it at its own shape, and the
  // "Ad" tag in a column of its own at the left, so that it never lies on the picture.
  Node* strip = Attach(CreateImage("", {canvas_.x, 90}, palette::AD_BANNER_CARD), banner, {0, 0});
  // The strip never takes the game's taps: the local banner has nothing to open.
  strip->GetComponent<Image>()->SetRaycastTarget(false);
  Node* picture = Attach(CreateImage("", {canvas_.x - 2 * BANNER_TAG_COLUMN, 90}, palette::AD_BANNER_CARD), strip, {0, 0});
  picture->GetComponent<Image>()->SetRaycastTarget(false);
  Node* caption = Attach(CreateLabel(AD_FONT, "", 30, palette::WHITE, Vec2{canvas_.x - 140, 90}), strip, {10, 0});
  caption->GetComponent<Label>()->SetOutline({0, 0, 0, 0.7f});
  Node* tag = Attach(CreateLabel(AD_FONT, "Ad", 18, palette::AD_GOLD, Vec2{BANNER_TAG_COLUMN - 4, 90}, 4), strip,
                     {-canvas_.x / 2 + BANNER_TAG_COLUMN / 2, 0});
  banner_ = banner;
  bannerStrip_ = strip->GetComponent<Image>();
  bannerPicture_ = picture->GetComponent<Image>();
  bannerCaption_ = caption->GetComponent<Label>();
  bannerTag_ = tag->GetComponent<Label>();
}

void AdScreen::BuildFull() {
  const float w = canvas_.x;
  const float h = canvas_.y;
  Node* full = Attach(Node::Create("AdFull"), &GetNode(), {0, 0});
  // The backdrop takes every touch: nothing of the game can be used while an ad is up.
  Node* backdrop = Attach(CreateImage("", {w, h}, palette::AD_BACKDROP), full, {0, 0});

  Node* card = Attach(CreateImage("", CARD_SIZE, palette::AD_INTERSTITIAL_CARD), backdrop, {0, 10});
  Node* title = Attach(CreateLabel(AD_FONT, "QUINTARO", 72, palette::AD_GOLD, Vec2{520, 120}), card, {0, 250});
  title->GetComponent<Label>()->SetOutline({0, 0, 0, 1});
  Node* caption = Attach(CreateLabel(AD_FONT, "", 46, palette::WHITE, Vec2{500, 320}), card, {0, -20});
  caption->GetComponent<Label>()->SetOutline({0, 0, 0, 1});

  Node* track = Attach(CreateImage("", {CARD_SIZE.x, PROGRESS_HEIGHT}, palette::AD_PROGRESS_TRACK), card,
                       {0, -CARD_SIZE.y / 2 + 20});
  Node* bar = Attach(CreateImage("", {0, PROGRESS_HEIGHT}, palette::AD_GOLD), track, {-CARD_SIZE.x / 2, 0});

  Node* tag = Attach(CreateLabel(AD_FONT, "Advertisement", 24, palette::AD_TAG_GREY, Vec2{300, 50}, 3), backdrop,
                     {-w / 2 + 170, h / 2 - 40});
  Node* countdown = Attach(CreateLabel(AD_FONT, "", 30, palette::WHITE, Vec2{300, 50}, 5), backdrop, {w / 2 - 170, h / 2 - 40});

  Node* close = Attach(CreateButton("Images/bt_close", {}, [this] {
                         if (handlers_.close) handlers_.close();
                       }),
                       backdrop, {w / 2 - 50, h / 2 - 50});
  Node* skip = Attach(CreateButton("Images/bt_gray", {220, 64}, [this] {
                        if (handlers_.skip) handlers_.skip();
                      }),
                      backdrop, {w / 2 - 130, -h / 2 + 200});
  Node* skipLabel = Attach(CreateLabel(AD_FONT, "SKIP", 32, palette::WHITE, Vec2{200, 60}), skip, {0, 0});
  skipLabel->GetComponent<Label>()->SetOutline({0, 0, 0, 1});

  full_ = full;
  fullPicture_ = card->GetComponent<Image>();
  fullTitle_ = title->GetComponent<Label>();
  fullCaption_ = caption->GetComponent<Label>();
  fullTag_ = tag->GetComponent<Label>();
  closeButton_ = close;
  countdown_ = countdown->GetComponent<Label>();
  progress_ = bar;
  skipButton_ = skip;
  skip_ = skip->GetComponent<Button>();
  skipLabel_ = skipLabel->GetComponent<Label>();

  GetScene().Taps().Register("adclose", close);
  GetScene().Taps().Register("adskip", skip);
}

void AdScreen::Present(const AdPresentation* full, const std::optional<BannerPresentation>& banner) {
  if (Node* n = full_.Get()) {
    n->SetActive(full != nullptr);
    if (full) PresentFull(*full);
  }
  if (Node* n = banner_.Get()) {
    n->SetActive(banner.has_value());
    if (banner) PresentBanner(*banner);
  }
}

void AdScreen::PresentFull(const AdPresentation& ad) {
  const Color card = ad.kind == AdKind::Interstitial ? palette::AD_INTERSTITIAL_CARD : palette::AD_VIDEO_CARD;
  const bool picture = ShowPicture(fullPicture_.Get(), fullPictureName_, ad.ad.picture, card);
  // A picture carries its own words; a plain card gets the game's name and the ad's line.
  fullTitle_->GetNode().SetActive(!picture);
  fullCaption_->GetNode().SetActive(!picture);
  SetText(fullCaption_.Get(), ad.ad.caption);
  SetText(fullTag_.Get(), ad.test ? "Test Ad" : "Advertisement");

  closeButton_->SetActive(ad.CanClose());

  Node* track = progress_->Parent();
  track->SetActive(ad.HasCountdown());
  if (ad.HasCountdown()) {
    const int left = SecondsLeft(ad.Remaining());
    SetText(countdown_.Get(), (ad.kind == AdKind::Rewarded ? "Reward in " : "Ad ends in ") + std::to_string(left));
    const float done = ad.length > 0 ? static_cast<float>(std::clamp(ad.elapsed / ad.length, 0.0, 1.0)) : 0.0f;
    const float width = CARD_SIZE.x * done;
    progress_->SetSize({width, PROGRESS_HEIGHT});
    progress_->SetLocalPosition({-CARD_SIZE.x / 2 + width / 2, 0});
  } else {
    SetText(countdown_.Get(), "");
  }

  skipButton_->SetActive(ad.skippableAfter.has_value());
  if (ad.skippableAfter) {
    const bool can = ad.CanSkip();
    if (skip_->IsInteractable() != can) skip_->SetInteractable(can);
    SetText(skipLabel_.Get(), can ? "SKIP" : "SKIP IN " + std::to_string(SecondsLeft(*ad.skippableAfter - ad.elapsed)));
  }
}

void AdScreen::PresentBanner(const BannerPresentation& banner) {
  const float h = std::max(1.0f, banner.heightPixels / screenHeightPx_ * canvas_.y);
  const float y = banner.position == AdPosition::Top ? canvas_.y / 2 - h / 2 : -canvas_.y / 2 + h / 2;
  Image* strip = bannerStrip_.Get();
  strip->GetNode().SetLocalPosition({0, y});
  strip->GetNode().SetSize({canvas_.x, h});
  bannerCaption_->GetNode().SetSize({canvas_.x - 140, h});
  bannerTag_->GetNode().SetSize({BANNER_TAG_COLUMN - 4, h});
  Image* picture = bannerPicture_.Get();
  const bool has = ShowPicture(picture, bannerPictureName_, banner.ad.picture, palette::AD_BANNER_CARD);
  // The picture keeps its shape: as large as the strip allows beside the tag's column, centred.
  Vec2 size{canvas_.x - 2 * BANNER_TAG_COLUMN, h};
  if (const Sprite& art = picture->GetSprite(); has && art.Width() > 0 && art.Height() > 0) {
    const float aspect = static_cast<float>(art.Width()) / static_cast<float>(art.Height());
    size = size.x / size.y > aspect ? Vec2{size.y * aspect, size.y} : Vec2{size.x, size.x / aspect};
  }
  picture->GetNode().SetSize(size);
  bannerCaption_->GetNode().SetActive(!has);
  SetText(bannerCaption_.Get(), banner.ad.caption);
  SetText(bannerTag_.Get(), banner.test ? "Test Ad" : "Ad");
}

bool AdScreen::FullScreenShown() const { return full_ && full_->ActiveSelf(); }

bool AdScreen::BannerShown() const { return banner_ && banner_->ActiveSelf(); }

std::string AdScreen::CountdownText() const { return FullScreenShown() && countdown_ ? countdown_->Text() : ""; }

std::string AdScreen::SkipText() const {
  return FullScreenShown() && skipButton_ && skipButton_->ActiveSelf() ? skipLabel_->Text() : "";
}

}  // namespace quintaro
