// The red and the blue symbols are told apart by their lightness, not by their hue alone: the mean
// relative luminance of the red and the blue seven, and of the red and the blue bar, lie at least
// 0.1 apart, on the reels (the symbol pictures, over their opaque pixels) and in the pay table
// printed on the cabinet (the glyphs' own pixels, told from the glass behind them); and they keep
// apart as a protanope or a deuteranope sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Sprite.h"
#include "support/Luminance.h"

namespace quintaro {
namespace {

constexpr double APART = 0.1;

// The mean over the symbol picture's opaque pixels of `luminance`, which reads a pixel.
double OpaqueMean(int code, const std::function<double(std::uint32_t)>& luminance) {
  const Sprite s = Sprite::Load("Images/item_" + std::to_string(code));
  EXPECT_TRUE(s) << code;
  double sum = 0;
  int n = 0;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      const std::uint32_t p = s.PixelRgba(x, y);
      if ((p & 255) < 250) continue;
      sum += luminance(p);
      ++n;
    }
  return n ? sum / n : -1;
}

double SymbolMean(int code) { return OpaqueMean(code, testing::PixelLuminance); }

// The luminance a protanope (0) or a deuteranope (1) sees (Viénot, Brettel and Mollon's simulation
// in linear RGB: red and green seen as one mix of the two).
double SimulatedMean(int code, int kind) {
  const double mix[2][2] = {{0.11238, 0.88762}, {0.29275, 0.70725}};
  auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return OpaqueMean(code, [&](std::uint32_t p) {
    const double r = lin((p >> 24 & 255) / 255.0), g = lin((p >> 16 & 255) / 255.0), b = lin((p >> 8 & 255) / 255.0);
    const double rg = mix[kind][0] * r + mix[kind][1] * g;
    return 0.2126 * rg + 0.7152 * rg + 0.0722 * b;
  });
}

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int shift : {24, 16, 8}) d = std::max(d, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
  return d;
}

// The three glyphs of one pay table row on the cabinet picture: the pixels of each glyph's box that
// stand out from the glass (the box's own rim, the glass between the glyphs).
double PayRowMean(const Sprite& cabinet, int column, int row) {
  constexpr int TOP = 228, FIRST_ROW = TOP + 52, PITCH = 30, HALF_W = 26, HALF_H = 14;
  const int cy = FIRST_ROW + row * PITCH;
  double sum = 0;
  int n = 0;
  for (int k = 0; k < 3; ++k) {
    const int cx = column + 28 + k * 52;
    std::vector<std::uint32_t> rim;
    for (int x = cx - HALF_W; x <= cx + HALF_W; ++x) {
      rim.push_back(cabinet.PixelRgba(x, cy - HALF_H));
      rim.push_back(cabinet.PixelRgba(x, cy + HALF_H));
    }
    std::nth_element(rim.begin(), rim.begin() + static_cast<std::ptrdiff_t>(rim.size() / 2), rim.end());
    const std::uint32_t glass = rim[rim.size() / 2];
    for (int y = cy - HALF_H; y <= cy + HALF_H; ++y)
      for (int x = cx - HALF_W; x <= cx + HALF_W; ++x) {
        const std::uint32_t p = cabinet.PixelRgba(x, y);
        if (ChannelDistance(p, glass) < 16) continue;
        sum += testing::PixelLuminance(p);
        ++n;
      }
  }
  return n ? sum / n : -1;
}

TEST(SymbolLightness, RedAndBlueSymbolsDifferInLightnessOnTheReels) {
  const double red7 = SymbolMean(2), blue7 = SymbolMean(4);
  std::printf("reels: red seven %.3f, blue seven %.3f\n", red7, blue7);
  EXPECT_GE(std::fabs(red7 - blue7), APART);
  // Seen without the red or the green cones the red symbols darken the most, and still stay well
  // lighter than the blue ones.
  for (int kind : {0, 1}) {
    const double r7 = SimulatedMean(2, kind), b7 = SimulatedMean(4, kind);
    const double rBar = SimulatedMean(70, kind), bBar = SimulatedMean(50, kind);
    std::printf("%s: red seven %.3f, blue seven %.3f, red bar %.3f, blue bar %.3f\n",
                kind ? "deuteranope" : "protanope", r7, b7, rBar, bBar);
    EXPECT_GE(r7 - b7, APART / 2) << kind;
    EXPECT_GE(rBar - bBar, APART / 2) << kind;
  }
  for (int mark = 0; mark <= 3; ++mark) {
    const double red = SymbolMean(70 + mark), blue = SymbolMean(50 + mark);
    std::printf("reels: red bar %d %.3f, blue bar %d %.3f\n", 70 + mark, red, 50 + mark, blue);
    EXPECT_GE(std::fabs(red - blue), APART) << "bars with the mark " << mark;
  }
}

TEST(SymbolLightness, RedAndBlueSymbolsDifferInLightnessInThePayTable) {
  const Sprite cabinet = Sprite::Load("Images/bg");
  ASSERT_TRUE(cabinet);
  // Left column: the rows of three red and of three blue sevens; right: three red and three blue bars.
  const double red7 = PayRowMean(cabinet, 40, 2), blue7 = PayRowMean(cabinet, 40, 4);
  const double redBar = PayRowMean(cabinet, 330, 4), blueBar = PayRowMean(cabinet, 330, 1);
  std::printf("pay table: red sevens %.3f, blue sevens %.3f, red bars %.3f, blue bars %.3f\n", red7, blue7, redBar,
              blueBar);
  EXPECT_GE(std::fabs(red7 - blue7), APART);
  EXPECT_GE(std::fabs(redBar - blueBar), APART);
}

}  // namespace
}  // namespace quintaro
