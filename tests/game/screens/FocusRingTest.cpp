// The keyboard focus on every screen of the game: a Tab puts a ring around a button that can be
// pressed there, visible on the screenshot and at least 3 : 1 against what surrounds it; a click
// takes it away again.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/EngagementSession.h"
#include "game/Game.h"
#include "platform/loop/App.h"
#include "platform/scene/KeyboardFocus.h"
#include "platform/scene/Sprite.h"
#include "services/CrossPromotion.h"
#include "support/Luminance.h"
#include "support/ScreenPixels.h"

namespace quintaro {
namespace {

using testing::EngagementSession;
using testing::SessionSetup;

using Pixels = testing::PixelBox;

Pixels ToPixels(EngagementSession& s, const Rect& r) { return testing::CanvasToPixels(*s.app, s.game->Canvas(), r); }

// Every pixel of the bars (the ring's children `first` to `last`), given to `each`.
void ForBars(EngagementSession& s, Node* ring, int first, int last, const std::function<void(int, int)>& each) {
  for (int i = first; i <= last; ++i) {
    const Pixels p = ToPixels(s, ring->Child(i)->WorldRect());
    for (int y = p.y0; y < p.y1; ++y)
      for (int x = p.x0; x < p.x1; ++x) each(x, y);
  }
}

// The ring's outer frame grown by `by` design units: what surrounds the ring.
Rect Around(Node* ring, float by) {
  const Rect top = ring->Child(0)->WorldRect(), bottom = ring->Child(1)->WorldRect();
  return {bottom.x - by, bottom.y - by, top.w + 2 * by, top.Top() - bottom.y + 2 * by};
}

void ExpectATabShowsARing(EngagementSession& s, const std::string& where) {
  SCOPED_TRACE(where);
  s.app->Draw();
  const Sprite before = s.app->Capture();
  s.Run("key tab");
  KeyboardFocus* focus = s.game->Focus();
  ASSERT_NE(focus->Focused(), nullptr) << "nothing to focus";
  Node* ring = focus->Ring();
  ASSERT_TRUE(ring && ring->ActiveSelf());
  s.app->Draw();
  const Sprite with = s.app->Capture();

  // Visible: the ring's pixels changed.
  int changed = 0, all = 0;
  double light = 0;
  ForBars(s, ring, 0, 7, [&](int x, int y) {
    ++all;
    changed += before.PixelRgba(x, y) != with.PixelRgba(x, y) ? 1 : 0;
  });
  int lightPixels = 0;
  ForBars(s, ring, 4, 7, [&](int x, int y) {
    light += testing::PixelLuminance(with.PixelRgba(x, y));
    ++lightPixels;
  });
  ASSERT_GT(all, 0);
  EXPECT_GT(changed, all / 2) << changed << " of " << all << " ring pixels changed";
  light /= lightPixels;

  // Against what surrounds it: the band of 8 units just outside the ring, as it was drawn before.
  const Rect outer = Around(ring, 0), band = Around(ring, 8);
  const Pixels o = ToPixels(s, outer), b = ToPixels(s, band);
  double around = 0;
  int n = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) {
      if (x >= o.x0 && x < o.x1 && y >= o.y0 && y < o.y1) continue;
      around += testing::PixelLuminance(before.PixelRgba(x, y));
      ++n;
    }
  around /= n;
  // Two tones: the white band stands out from a dark surround, the black edges from a light one.
  const double best = std::max(testing::Contrast(light, around), testing::Contrast(0.0, around));
  EXPECT_GE(best, 3.0) << "ring " << light << " against " << around;
  EXPECT_GE(testing::Contrast(light, 0.0), 3.0);

  // A click (here on nothing: the canvas' bottom left corner) takes the ring away.
  const Vec2 canvas = s.game->Canvas();
  s.Run("tap " + std::to_string(-canvas.x / 2 + 3) + " " + std::to_string(-canvas.y / 2 + 3));
  s.driver->RunFrames(1);
  EXPECT_FALSE(ring->ActiveSelf());
  EXPECT_EQ(focus->Focused(), nullptr);
  s.app->Draw();
  const Sprite after = s.app->Capture();
  int same = 0;
  ForBars(s, ring, 0, 7, [&](int x, int y) { same += before.PixelRgba(x, y) == after.PixelRgba(x, y) ? 1 : 0; });
  EXPECT_GT(same, all * 9 / 10) << "the ring's place looks as before the Tab";
}

TEST(FocusRing, ATabShowsItOnEveryScreenAndAClickHidesIt) {
  SessionSetup setup;
  setup.before = [](SecurePrefs& p) {
    p.SetString("hourly", "2026-12-23 09:00:00");  // a reward to collect: its button takes the focus
  };
  EngagementSession s(setup);
  ExpectATabShowsARing(s, "the rules");
  s.Run("tap close\nwait 0.5");
  ExpectATabShowsARing(s, "the main screen");
  s.Run("tap free\nwait 0.5");
  ExpectATabShowsARing(s, "free credits");
  s.Run("tap close\nwait 0.5");
  ExpectATabShowsARing(s, "the interstitial");
  s.Run("tap adclose\nwait 0.5\ntap settings\nwait 0.5");
  ExpectATabShowsARing(s, "settings");
  s.Run("tap options\nwait 0.5");
  ExpectATabShowsARing(s, "the options page");
  s.Run("tap back\ntap achievements\nwait 0.5");
  ExpectATabShowsARing(s, "signing in");
  s.Run("tap ok\nwait 0.5");
  ExpectATabShowsARing(s, "achievements");
  s.Run("tap close\ntap leaderboard\nwait 0.5");
  ExpectATabShowsARing(s, "the leaderboard");
  s.Run("tap close\nwait 0.5");
  s.game->ShowConfirm("Title", "Body", "OK", "CANCEL", {});
  ExpectATabShowsARing(s, "a dialog");
  s.Run("tap cancel\nkey f1\nwait 0.5");
  ExpectATabShowsARing(s, "the list of keys");
  s.Run("key escape\nwait 0.5");
  const std::vector<std::uint8_t> rgba(320 * 480 * 4, 200);
  s.game->ShowBanner(BannerPicture{{}, 320, 480, Sprite::FromRgba(320, 480, rgba, "promo")}, "https://example.com/app");
  ExpectATabShowsARing(s, "the promotion");
}

}  // namespace
}  // namespace quintaro
