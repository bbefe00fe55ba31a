// How well a drawn text stands out, measured on a screenshot: WCAG's relative luminance and
// contrast ratio, and the contrast of a label's glyphs with the pixels right around them (its
// outline and what shows past it). For the readability checks of the screens.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/scene/Geometry.h"
#include "platform/scene/Label.h"
#include "platform/scene/Sprite.h"

namespace quintaro::testing {

// WCAG's relative luminance of an sRGB colour in 0..1.
inline double Luminance(double r, double g, double b) {
  auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
inline double PixelLuminance(std::uint32_t rgba) {
  return Luminance((rgba >> 24 & 255) / 255.0, (rgba >> 16 & 255) / 255.0, (rgba >> 8 & 255) / 255.0);
}
inline double Contrast(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

// What a screenshot shows of a label: how many pixels of its ink are drawn in its own colour (the
// glyphs' fill), and the contrast of that colour with the median of the pixels within two pixels
// of the fill.
struct GlyphLook {
  int fill = 0;
  double contrast = 0;
};

// `ppu` pixels per design unit, `canvas` the design canvas the screenshot shows centred.
inline GlyphLook LookOnScreen(const Sprite& shot, float ppu, Vec2 canvas, Label& label) {
  const Rect ink = label.InkBounds();
  GlyphLook look;
  if (ink.Empty()) return look;
  const Node& n = label.GetNode();
  const Vec2 at = n.WorldPosition(), scale = n.WorldScale();
  const float ox = (static_cast<float>(shot.Width()) - canvas.x * ppu) / 2;
  const float oy = (static_cast<float>(shot.Height()) - canvas.y * ppu) / 2;
  const int x0 = std::max(0, static_cast<int>(ox + (at.x + ink.x * scale.x + canvas.x / 2) * ppu) - 3);
  const int x1 = std::min(shot.Width(), static_cast<int>(ox + (at.x + ink.Right() * scale.x + canvas.x / 2) * ppu) + 3);
  const int y0 = std::max(0, static_cast<int>(oy + (canvas.y / 2 - at.y - ink.Top() * scale.y) * ppu) - 3);
  const int y1 = std::min(shot.Height(), static_cast<int>(oy + (canvas.y / 2 - at.y - ink.y * scale.y) * ppu) + 3);
  const Color c = label.GetColor();
  const int want[3] = {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
                       static_cast<int>(std::lround(c.b * 255))};
  auto isFill = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= shot.Width() || y >= shot.Height()) return false;
    const std::uint32_t p = shot.PixelRgba(x, y);
    return std::abs(static_cast<int>(p >> 24 & 255) - want[0]) <= 6 &&
           std::abs(static_cast<int>(p >> 16 & 255) - want[1]) <= 6 &&
           std::abs(static_cast<int>(p >> 8 & 255) - want[2]) <= 6;
  };
  std::vector<double> around;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (isFill(x, y)) {
        ++look.fill;
        continue;
      }
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; ++dy)
        for (int dx = -2; dx <= 2 && !near; ++dx) near = isFill(x + dx, y + dy);
      if (near) around.push_back(PixelLuminance(shot.PixelRgba(x, y)));
    }
  if (around.empty()) return look;
  std::nth_element(around.begin(), around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2), around.end());
  look.contrast = Contrast(Luminance(want[0] / 255.0, want[1] / 255.0, want[2] / 255.0), around[around.size() / 2]);
  return look;
}

}  // namespace quintaro::testing
