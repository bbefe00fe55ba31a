// What the player sees on every popup and on the main screen, at a portrait and a short landscape
// window: no text runs onto a neighbour, a button's caption stays clear of its rounded ends, every
// text stands out from what is behind it, the cabinet never meets the banner, and popups draw over
// the result picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/EngagementSession.h"
#include "game/Game.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Sprite.h"
#include "support/GlyphContrast.h"
#include "support/LoopbackHttpsServer.h"
#include "support/Pictures.h"
#include "ui/AdScreen.h"
#include "ui/Effect.h"
#include "ui/ElementFactory.h"

namespace quintaro {
namespace {

using testing::EngagementSession;
using testing::SessionSetup;
using testing::Contrast;
using testing::Luminance;

Rect WorldRect(const Node& n) {
  const Vec2 p = n.WorldPosition(), s = n.WorldScale(), size = n.Size();
  return {p.x - size.x * std::fabs(s.x) / 2, p.y - size.y * std::fabs(s.y) / 2, size.x * std::fabs(s.x),
          size.y * std::fabs(s.y)};
}

Rect InkWorld(Label& label) {
  const Rect ink = label.InkBounds();
  if (ink.Empty()) return ink;
  const Node& n = label.GetNode();
  const Vec2 p = n.WorldPosition(), s = n.WorldScale();
  return {p.x + ink.x * s.x, p.y + ink.y * s.y, ink.w * s.x, ink.h * s.y};
}

bool Contains(const Rect& outer, const Rect& inner, float slack = 0.5f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.Right() <= outer.Right() + slack &&
         inner.Top() <= outer.Top() + slack;
}

std::string Describe(const Label& l) { return "\"" + l.Text() + "\""; }

void ForEachLabel(Node* root, const std::function<void(Label&)>& f) {
  if (!root || !root->ActiveInHierarchy()) return;
  if (auto* l = root->GetComponent<Label>(); l && !l->Text().empty()) f(*l);
  for (int i = 0; i < root->ChildCount(); ++i) ForEachLabel(root->Child(i), f);
}

Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const float l = std::min(a.x, b.x), d = std::min(a.y, b.y);
  return {l, d, std::max(a.Right(), b.Right()) - l, std::max(a.Top(), b.Top()) - d};
}

// What a sibling covers: a text its ink, a visible picture or plate its rectangle, a plain holder
// what its children cover.
Rect Covered(Node& n) {
  if (!n.ActiveSelf()) return {};
  if (auto* l = n.GetComponent<Label>()) return l->Text().empty() ? Rect{} : InkWorld(*l);
  if (auto* img = n.GetComponent<Image>()) return img->IsEnabled() && img->GetColor().a > 0 ? WorldRect(n) : Rect{};
  Rect all;
  for (int i = 0; i < n.ChildCount(); ++i) all = Union(all, Covered(*n.Child(i)));
  return all;
}

// No text overlaps a sibling drawn before or after it, except where one stands on the other: the
// earlier one's rectangle holds the whole of the later one (the dim digits behind a meter's value).
void ExpectNoTextOverlaps(Node* root, const std::string& where) {
  ForEachLabel(root, [&](Label& label) {
    const Rect ink = InkWorld(label);
    if (ink.Empty()) return;
    Node* parent = label.GetNode().Parent();
    bool before = true;
    for (int i = 0; i < parent->ChildCount(); ++i) {
      Node* sibling = parent->Child(i);
      if (sibling == &label.GetNode()) {
        before = false;
        continue;
      }
      if (!sibling->ActiveSelf()) continue;
      const Rect other = Covered(*sibling);
      if (other.Empty()) continue;
      // A text may stand on an earlier sibling, or be what a later one stands on.
      if (before ? Contains(WorldRect(*sibling), ink) : Contains(WorldRect(label.GetNode()), other)) continue;
      const Rect both = ink.Intersect(other);
      EXPECT_LT(both.w * both.h, 1.0f) << where << ": " << Describe(label) << " runs onto a sibling"
                                       << (sibling->GetComponent<Label>()
                                               ? " text " + Describe(*sibling->GetComponent<Label>())
                                               : std::string(" picture"));
    }
    // A caption stays on its button and clear of the button's rounded ends.
    if (parent->GetComponent<Button>() && parent->GetComponent<Image>()->GetSprite()) {
      Rect inside = WorldRect(*parent);
      inside.x += CAPTION_INSET * 0.6f;
      inside.w -= CAPTION_INSET * 1.2f;
      EXPECT_TRUE(Contains(inside, ink)) << where << ": " << Describe(label) << " reaches the ends of its button";
    }
  });
}

// Every text against what is drawn behind it (measured on the screen with the texts taken away),
// against its own full outline, or, with a translucent outline, against what is drawn right around
// its letters on the screen: at least 4.5 : 1. The dim digits behind the meters are not text to
// read (they are drawn half transparent on purpose).
void ExpectReadableTexts(EngagementSession& s, Node* root, const std::string& where) {
  std::vector<Label*> all, labels;
  ForEachLabel(root, [&](Label& l) {
    all.push_back(&l);
    if (l.GetColor().a >= 1 && !InkWorld(l).Empty()) labels.push_back(&l);
  });
  std::vector<Rect> inks;
  for (Label* l : labels) inks.push_back(InkWorld(*l));
  // What is behind the texts is the screen without any of them, and without a full-screen ad
  // (the waiting cover waits under one).
  Node* ads = s.app->GetScene().Find("AdFull");
  const bool adShown = ads && ads->ActiveSelf();
  if (adShown) ads->SetActive(false);
  for (Label* l : all) l->GetNode().SetActive(false);
  s.app->Draw();
  const Sprite behind = s.app->Capture();
  for (Label* l : all) l->GetNode().SetActive(true);
  if (adShown) ads->SetActive(true);
  s.app->Draw();
  ASSERT_TRUE(behind);
  const Sprite drawn = s.app->Capture();

  const float ppu = s.app->PixelsPerUnit();
  const Vec2 canvas = s.game->Canvas();
  const float ox = (static_cast<float>(behind.Width()) - canvas.x * ppu) / 2;
  const float oy = (static_cast<float>(behind.Height()) - canvas.y * ppu) / 2;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const Label& l = *labels[i];
    const Rect& ink = inks[i];
    // The median, so that a thin bright rim at the edge of a plate does not count as its colour.
    std::vector<double> lum;
    const int x0 = static_cast<int>(ox + (ink.x + canvas.x / 2) * ppu), x1 = static_cast<int>(ox + (ink.Right() + canvas.x / 2) * ppu);
    const int y0 = static_cast<int>(oy + (canvas.y / 2 - ink.Top()) * ppu), y1 = static_cast<int>(oy + (canvas.y / 2 - ink.y) * ppu);
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) {
        const std::uint32_t p = behind.PixelRgba(x, y);
        lum.push_back(Luminance((p >> 24 & 255) / 255.0, (p >> 16 & 255) / 255.0, (p >> 8 & 255) / 255.0));
      }
    ASSERT_FALSE(lum.empty()) << where << ": " << Describe(l);
    std::nth_element(lum.begin(), lum.begin() + static_cast<std::ptrdiff_t>(lum.size() / 2), lum.end());
    const double background = lum[lum.size() / 2];
    const Color c = l.GetColor();
    const double text = Luminance(c.r, c.g, c.b);
    double best = Contrast(text, background);
    if (l.HasOutline() && l.OutlineColor().a >= 1) {
      const Color o = l.OutlineColor();
      best = std::max(best, Contrast(text, Luminance(o.r, o.g, o.b)));
    } else if (l.HasOutline() && !adShown) {
      best = std::max(best, testing::LookOnScreen(drawn, ppu, canvas, *labels[i]).contrast);
    }
    EXPECT_GE(best, 4.5) << where << ": " << Describe(l) << " over luminance " << background;
  }
}

struct Shape {
  int width, height;
};

class ScreenLayout : public ::testing::TestWithParam<Shape> {
 protected:
  SessionSetup SessionFor(std::function<void(SecurePrefs&)> before = {}) const {
    SessionSetup setup;
    setup.width = GetParam().width;
    setup.height = GetParam().height;
    setup.before = std::move(before);
    return setup;
  }
  std::string Where(const char* screen) const {
    return std::string(screen) + " at " + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
  }
  void Check(EngagementSession& s, Node* root, const char* screen) {
    ExpectNoTextOverlaps(root, Where(screen));
    ExpectReadableTexts(s, root, Where(screen));
  }
};

Node* View(EngagementSession& s, const char* name) { return s.app->GetScene().Find(name); }
// The newest popup on a layer: its last child.
Node* Newest(Node* view) { return view->Child(view->ChildCount() - 1); }

TEST_P(ScreenLayout, EveryPopupKeepsItsTextsApartAndReadable) {
  // A ten-digit balance, as a long-time player has.
  EngagementSession s(SessionFor([](SecurePrefs& p) { p.SetLong("Credit", 1234567890); }));
  Node* game = View(s, "GameView");
  Check(s, Newest(game), "rules");
  s.Run("tap close\nwait 2");
  Check(s, game->Child(0), "main screen");

  s.Run("tap free\nwait 0.5");
  Check(s, View(s, "FreeView"), "free credits");
  s.Run("tap close");
  ASSERT_EQ(s.Popups("wait", true), 1);
  Check(s, Newest(game), "waiting cover");
  s.Run("tap adclose\nwait 1\ntap settings\nwait 0.2");
  Check(s, View(s, "InfoView"), "settings");
  s.Run("tap sound\nwait 0.1");
  Check(s, View(s, "InfoView"), "settings, sound off");
  s.Run("tap leaderboard\nwait 0.2");
  ASSERT_EQ(s.Popups("sign_in", true), 1);
  Check(s, Newest(View(s, "BannerView")), "sign-in prompt");
  s.Run("tap ok\nwait 0.2");
  ASSERT_EQ(s.Popups("leaderboard", true), 1);
  Check(s, Newest(View(s, "BannerView")), "leaderboard");
  s.Run("tap close\ntap close\nwait 0.2\ntap adclose\nwait 1");

  s.game->ShowReviewAlert(true);
  Check(s, Newest(game), "review request");
}

TEST_P(ScreenLayout, ThePromotionalPopupToo) {
  test::LoopbackHttpsServer promo([&promo](const std::string& path) -> test::LoopbackResponse {
    if (path.starts_with("/cross/")) return {200, {}, promo.Url("/pics/promo.png") + "|https://example.com/get\n", 0};
    if (path == "/pics/promo.png") return {200, {}, test::MakePng(600, 400), 0};
    return {404, {}, "", 0};
  });
  SessionSetup setup = SessionFor([](SecurePrefs& p) { p.SetInt("OpenCount", 6); });
  setup.promo = &promo;
  EngagementSession s(setup);
  s.SettleHttp();
  ASSERT_EQ(s.Popups("promo", true), 1);
  Check(s, Newest(View(s, "BannerView")), "promotion");
}

TEST_P(ScreenLayout, TheBannerNeverMeetsTheButtons) {
  EngagementSession s(SessionFor());
  s.Run("tap close\nwait 2");
  const auto* ads = s.app->GetScene().Find("AdView")->GetComponent<AdScreen>();
  ASSERT_TRUE(ads->BannerShown());
  Node* strip = s.app->GetScene().Find("AdBanner")->Child(0);
  Node* cabinet = View(s, "GameView")->Child(0)->Child(0);
  ASSERT_EQ(cabinet->GetComponent<Image>()->GetSprite(), Sprite::Load("Images/bg"));
  const Rect banner = WorldRect(*strip), machine = WorldRect(*cabinet);
  const Vec2 canvas = s.game->Canvas();
  for (const char* name : {"spin", "betmax", "betone", "leaderboard", "free"}) {
    const Rect button = WorldRect(*s.app->GetScene().Taps().Find(name));
    EXPECT_LE(banner.Top(), button.y + 0.01f) << Where(name);
    EXPECT_GE(button.y, s.game->CabinetLift() + Game::BUTTON_ROW_BOTTOM - 0.01f) << Where(name);
  }
  EXPECT_NEAR(banner.y, -canvas.y / 2, 0.01f);
  EXPECT_LE(machine.Top(), canvas.y / 2 + 0.01f) << "the cabinet stays on the screen";
  EXPECT_GE(canvas.x, 640);
  // The banner's picture keeps its shape.
  Node* picture = strip->Child(0);
  const Sprite& art = picture->GetComponent<Image>()->GetSprite();
  ASSERT_TRUE(art);
  EXPECT_NEAR(picture->Size().x / picture->Size().y, static_cast<float>(art.Width()) / static_cast<float>(art.Height()), 0.01);
  EXPECT_TRUE(Contains(WorldRect(*strip), WorldRect(*picture)));
}

TEST_P(ScreenLayout, TheStoreNoticeStandsOnTheSloganBand) {
  EngagementSession s(SessionFor());
  s.Run("tap close\nwait 2");
  Node* notice = s.app->GetScene().Find("StoreNotice");
  ASSERT_NE(notice, nullptr);
  notice->SetActive(true);
  const Rect band = WorldRect(*notice), machine = WorldRect(*View(s, "GameView")->Child(0)->Child(0));
  // The cabinet's slogan band, between its title and its pay table, 198 below its top edge.
  EXPECT_NEAR(machine.Top() - (band.y + band.h / 2), 198, 1) << Where("store notice");
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenLayout,
                         ::testing::Values(Shape{640, 1136}, Shape{1080, 2400}, Shape{1536, 2048}, Shape{1280, 720},
                                           Shape{2560, 720}),
                         [](const auto& p) {
                           return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

TEST(ScreenLayering, PopupsDrawOverTheResultPicture) {
  SessionSetup setup;
  setup.before = [](SecurePrefs& p) { p.SetLong("Credit", 100000); };
  EngagementSession s(setup);
  s.Run("tap close");
  Node* game = View(s, "GameView");
  // Spin until a win pops its picture (in the layer over the cabinet), then open the rules over it.
  Node* effects = game->Child(1);
  auto popping = [&] { return effects->ChildCount() > 0; };
  for (int spin = 0; spin < 500 && !popping(); ++spin) {
    s.Run("tap spin");
    for (int i = 0; i < 600 && s.game->IsSpinning() && !popping(); ++i) s.Run("wait 0.05");
  }
  ASSERT_TRUE(popping());
  s.Run("tap rules");
  ASSERT_EQ(s.Popups("rules", true), 2);
  int effectAt = -1, rulesAt = game->ChildCount() - 1;
  for (int i = 0; i < game->ChildCount(); ++i)
    if (game->Child(i)->GetComponentInChildren<Effect>()) effectAt = i;
  ASSERT_GE(effectAt, 0) << "the picture is still popping";
  EXPECT_LT(effectAt, rulesAt) << "drawn before (under) the rules";
}

}  // namespace
}  // namespace quintaro
