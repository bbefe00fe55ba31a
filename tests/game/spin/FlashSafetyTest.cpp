// Flash safety of the cabinet's light show, measured the way WCAG 2.3.1 counts flashes: the game
// drawn headless at 640 x 1136 and 60 frames a second, the mean relative luminance of the bounding
// box of the 56 lights read every frame (and, stricter, of each light on its own). A change is a
// swing of at least 0.1 between a brighter and a darker state, the darker one below 0.8; a flash is
// a pair of opposing changes. The normal show flashes at most three times in any second; with calm
// lights at most once in any five seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/Game.h"
#include "platform/loop/App.h"
#include "platform/scene/Image.h"
#include "support/GameSession.h"
#include "support/Luminance.h"
#include "support/ScreenPixels.h"

namespace quintaro {
namespace {

using testing::GameSession;
using testing::WithPrefs;

constexpr int FPS = 60;
constexpr double SWING = 0.1;
constexpr double DARK_BELOW = 0.8;

// The frames at which a luminance series completes a change, by the swings between its turning
// points (a swing smaller than SWING does not turn the series).
std::vector<int> Changes(const std::vector<double>& lum) {
  std::vector<int> out;
  if (lum.empty()) return out;
  double low = lum[0], high = lum[0];
  int lowAt = 0, highAt = 0;
  int dir = 0;  // +1 rising from `low`, -1 falling from `high`, 0 not yet known
  for (int i = 1; i < static_cast<int>(lum.size()); ++i) {
    const double v = lum[static_cast<std::size_t>(i)];
    if (v > high) high = v, highAt = i;
    if (v < low) low = v, lowAt = i;
    if (dir >= 0 && high - v >= SWING && high - low >= SWING && v < high) {
      // Falling by a full swing from the highest point: the rise before it was a change.
      if (dir > 0 && std::min(low, high) < DARK_BELOW) out.push_back(highAt);
      dir = -1;
      low = v, lowAt = i;
    } else if (dir <= 0 && v - low >= SWING && v > low) {
      if (dir < 0 && std::min(low, high) < DARK_BELOW) out.push_back(lowAt);
      dir = 1;
      high = v, highAt = i;
    }
  }
  // The last swing counts once it is complete (it reached its extreme and went no further).
  if (dir > 0 && high - low >= SWING && low < DARK_BELOW) out.push_back(highAt);
  if (dir < 0 && high - low >= SWING && low < DARK_BELOW) out.push_back(lowAt);
  return out;
}

// The most flashes (pairs of changes) that any window of `frames` frames holds.
int MostFlashes(const std::vector<double>& lum, int frames) {
  const std::vector<int> at = Changes(lum);
  int most = 0;
  for (std::size_t i = 0, j = 0; i < at.size(); ++i) {
    while (at[i] - at[j] >= frames) ++j;
    most = std::max(most, static_cast<int>(i - j + 1) / 2);
  }
  return most;
}

TEST(FlashCounting, CountsPairsOfOpposingChanges) {
  struct Case {
    const char* what;
    std::vector<double> lum;
    int window;
    int flashes;
  };
  auto square = [](int half, int cycles, double lo, double hi) {
    std::vector<double> v;
    for (int c = 0; c < cycles; ++c) {
      v.insert(v.end(), static_cast<std::size_t>(half), hi);
      v.insert(v.end(), static_cast<std::size_t>(half), lo);
    }
    return v;
  };
  const Case cases[] = {
      // On and off every 0.3 s: in a second at most four changes, two flashes.
      {"1.67 Hz, full swing", square(18, 6, 0.05, 0.6), FPS, 2},
      // Five times a second: ten changes a second.
      {"5 Hz", square(6, 10, 0.05, 0.6), FPS, 5},
      {"swings under 0.1 are no flash", square(6, 10, 0.30, 0.38), FPS, 0},
      {"both states bright: no flash", square(6, 10, 0.82, 0.95), FPS, 0},
      {"one rise only", {0.1, 0.1, 0.3, 0.5, 0.5, 0.5}, FPS, 0},
      {"a slow fill, then steady", {0.1, 0.12, 0.14, 0.16, 0.18, 0.2, 0.22, 0.25, 0.25, 0.25}, FPS, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MostFlashes(c.lum, c.window), c.flashes) << c.what;
}

using testing::PixelBox;

PixelBox ToPixels(GameSession& s, const Rect& r) { return testing::CanvasToPixels(*s.app, s.game->Canvas(), r); }

// Every `step`-th pixel of every `step`-th row.
double MeanLuminance(const Sprite& shot, const PixelBox& b, int step = 1) {
  double sum = 0;
  int n = 0;
  for (int y = b.y0; y < b.y1; y += step)
    for (int x = b.x0; x < b.x1; x += step, ++n) sum += testing::PixelLuminance(shot.PixelRgba(x, y));
  return n ? sum / n : 0;
}

// The luminance of the ring's box and of every light, frame by frame.
struct Recording {
  std::vector<double> box;
  std::vector<std::vector<double>> lights;

  int MostFlashes(int frames) const {
    int most = quintaro::MostFlashes(box, frames);
    for (const auto& l : lights) most = std::max(most, quintaro::MostFlashes(l, frames));
    return most;
  }
  int BoxFlashes(int frames) const { return quintaro::MostFlashes(box, frames); }
};

class LightShow {
 public:
  explicit LightShow(GameSession& s) : s_(s) {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    for (Image* light : s.game->LightImages()) {
      const Rect r = light->GetNode().WorldRect();
      lights_.push_back(ToPixels(s, r));
      left = std::min(left, r.x), bottom = std::min(bottom, r.y);
      right = std::max(right, r.Right()), top = std::max(top, r.Top());
    }
    box_ = {left, bottom, right - left, top - bottom};
    pixels_ = ToPixels(s, box_);
    rec_.lights.resize(lights_.size());
  }

  void Record(double seconds) {
    const int frames = static_cast<int>(seconds * FPS + 0.5);
    for (int i = 0; i < frames; ++i) {
      s_.Frames(1);
      s_.app->Draw();
      const Sprite shot = s_.app->Capture();
      rec_.box.push_back(MeanLuminance(shot, pixels_, 2));
      for (std::size_t k = 0; k < lights_.size(); ++k) rec_.lights[k].push_back(MeanLuminance(shot, lights_[k]));
    }
  }
  const Recording& Result() const { return rec_; }
  Rect Box() const { return box_; }

 private:
  GameSession& s_;
  Rect box_{};
  PixelBox pixels_{};
  std::vector<PixelBox> lights_;
  Recording rec_;
};

// The first spin ever is lucky and never broken; these draws stop it on three white bars (75
// credits at bet 3), whose count-up takes about six seconds.
void ScriptTripleWhiteBar(testing::QueuedRandom& random) {
  for (int v : {7, 8, 10, 2}) random.Push(v);
}

// The show from start-up (the rules closed) for `idleSeconds`, then a winning spin for `winSeconds`.
struct ShowFlashes {
  int boxPerSecond, lightPerSecond, boxPerFiveSeconds, lightPerFiveSeconds;
};
ShowFlashes Measure(bool calm, double idleSeconds, double winSeconds, GameSession& s) {
  ScriptTripleWhiteBar(s.random);
  s.Tap("close");
  LightShow show(s);
  show.Record(idleSeconds);
  EXPECT_TRUE(s.Tap("spin"));
  show.Record(winSeconds);
  EXPECT_EQ(s.Events("settle").size(), 1u);
  const Recording& r = show.Result();
  const ShowFlashes f{r.BoxFlashes(FPS), r.MostFlashes(FPS), r.BoxFlashes(5 * FPS), r.MostFlashes(5 * FPS)};
  std::printf("%s show: box %d a second, %d in 5 s; single lights %d a second, %d in 5 s\n", calm ? "calm" : "normal",
              f.boxPerSecond, f.boxPerFiveSeconds, f.lightPerSecond, f.lightPerFiveSeconds);
  return f;
}

GameSession CalmSession(bool calm) {
  return GameSession(WithPrefs([calm](SecurePrefs& p) { p.SetString("isCalm", calm ? "True" : "False"); }));
}

TEST(FlashSafety, TheNormalShowFlashesAtMostThreeTimesASecond) {
  GameSession s = CalmSession(false);
  // A whole cycle of 15.6 s and the flashing that begins the next, then a win's count-up.
  const ShowFlashes f = Measure(false, 17, 10, s);
  EXPECT_LE(f.boxPerSecond, 3);
  EXPECT_LE(f.lightPerSecond, 3);
  // The measure sees the show: each light flashes in it (so a calm show that flashed would show).
  EXPECT_GE(f.lightPerSecond, 2);
}

TEST(FlashSafety, CalmLightsFlashAtMostOnceInFiveSeconds) {
  GameSession s = CalmSession(true);
  const ShowFlashes f = Measure(true, 10, 10, s);
  EXPECT_LE(f.boxPerFiveSeconds, 1);
  EXPECT_LE(f.lightPerFiveSeconds, 1);
  // After the win the ring is lit, whole and steady.
  for (Image* light : s.game->LightImages()) EXPECT_TRUE(light->IsEnabled());
}

}  // namespace
}  // namespace quintaro
