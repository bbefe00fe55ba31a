// Relative luminance and contrast as WCAG defines them, for tests that read what was drawn: sRGB
// channels from 0 to 1, linearised, weighted 0.2126, 0.7152, 0.0722. Pixels come as Sprite's RGBA
// (red in the top byte).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quintaro::testing {

inline double Luminance(double r, double g, double b) {
  auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

inline double PixelLuminance(std::uint32_t rgba) {
  return Luminance((rgba >> 24 & 255) / 255.0, (rgba >> 16 & 255) / 255.0, (rgba >> 8 & 255) / 255.0);
}

inline double Contrast(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

}  // namespace quintaro::testing
