// The promotional popup: the promoted app's picture over a dimmed screen, lifted by half the ad
// banner's height so the banner does not cover it, with a close button at its top right corner and
// a "DOWNLOAD" button near its bottom that opens the promoted app's page. One at a time; it stays
// until one of its two buttons is pressed.
//
// Scripted sessions: "download" and "close" name its buttons while it is open; "close" goes back to
// whichever button had it before.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "game/Game.h"
#include "game/GameEngagement.h"
#include "game/SecurePrefs.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/Trace.h"
#include "ui/ElementFactory.h"
#include "ui/Palette.h"
#include "ui/Popup.h"

namespace quintaro {

namespace {



Sprite LoadPicture(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  return Sprite::Decode(std::span<const unsigned char>(data, bytes.size()), file.filename().string());
}

}  // namespace

void Game::ShowBanner(const BannerPicture& texture, const std::string& bannerLink) {
  if (flags.isBanner || !engagement) return;
  // The check decoded the picture off the frame loop; only a caller without one has it read here.
  // Should the file have gone bad since, nothing is shown rather than an empty frame with two buttons.
  const Sprite picture = texture.picture ? texture.picture : LoadPicture(texture.file);
  if (!picture) {
    Trace("promo").Str("what", "failed").Str("reason", "picture does not decode");
    return;
  }
  flags.isBanner = true;
  const float W_WIDTH = canvas.W_WIDTH;
  const float W_HEIGHT = canvas.W_HEIGHT;
  const int w = picture.Width();
  const int h = picture.Height();

  Node* cover = CreateShade(views.bannerView, {W_WIDTH, W_HEIGHT});

  // One unit per picture pixel, shrunk only when it would not fit the canvas with a margin.
  Node* banner = Attach(CreateImage("", {}, palette::WHITE), cover, {0, canvas.BANNER_HEIGHT * 0.5f});
  banner->SetName("Banner");
  auto* image = banner->GetComponent<Image>();
  image->SetSprite(picture);
  image->SetNativeSize();
  const float over = std::max(static_cast<float>(w) * 1.2f / W_WIDTH, static_cast<float>(h) * 1.2f / W_HEIGHT);
  if (over > 1) banner->SetLocalScale(1 / over);

  Node* close = Attach(CreateButton("Images/bt_close", {}, [this] {
                         PlaySound(sounds.buttonSound, 1, 0);
                         CloseBanner();
                       }),
                       banner, {static_cast<float>(w / 2 - 10), static_cast<float>(h / 2 - 10)});

  Node* download = Attach(CreateButton("Images/bt_green", {270, 80}, [this, link = bannerLink] {
                            PlaySound(sounds.buttonSound, 1, 0);
                            // The link passed the check when the answer came; the system checks it again.
                            const bool opened = engagement->services.GetSystem().OpenLink(link);
                            Trace("link").Str("url", link).Bool("opened", opened);
                            CloseBanner();
                          }),
                          banner, {0, static_cast<float>(-(h / 2) + 80)});
  Node* caption = Attach(CreateLabel(COMMON_FONT, "DOWNLOAD", 40, palette::WHITE, Vec2{200, 60}, 4), download, {0, 0});
  caption->GetComponent<Label>()->SetMaxLines(1);
  caption->GetComponent<Label>()->SetOutline(palette::BLACK);

  host.prefs.SetString(prefkey::BANNER, FormatDateTime(GetScene().GetClock().UtcNow()));

  engagement->promoPopup = cover;
  TapRegistry& taps = GetScene().Taps();
  engagement->promoTaps.Borrow(taps, "download", download);
  engagement->promoTaps.Borrow(taps, "close", close);
  TracePopup("promo", true);
}

void Game::ShowWaitingPromotion() {
  if (!engagement || !engagement->waitingPromo) return;
  const auto [picture, link] = std::move(*engagement->waitingPromo);
  engagement->waitingPromo.reset();
  ShowBanner(picture, link);
}

void Game::CloseBanner() {
  Node* cover = engagement->promoPopup.Get();
  if (!cover || cover->IsDestroyed()) return;  // a second press in the same frame
  cover->Destroy();
  flags.isBanner = false;
  engagement->promoTaps.GiveBack(GetScene().Taps());
  TracePopup("promo", false);
}

}  // namespace quintaro
