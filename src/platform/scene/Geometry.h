// Plain value types of the design canvas: points and sizes in design units (origin at the canvas
// centre, y up), RGBA colours as floats 0..1, and axis-aligned rectangles. No behaviour beyond
// what the scene and the drawing need; the game's own maths lives in the engine.
#pragma once

#include <algorithm>

namespace quintaro {

struct Vec2 {
  float x = 0;
  float y = 0;
  friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr bool operator==(Vec2 a, Vec2 b) = default;
  // The "is this the zero size" test of the element factory: squared length below 1e-10.
  constexpr bool IsNearZero() const { return x * x + y * y < 1e-10f; }
};

struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;
  friend constexpr bool operator==(const Color&, const Color&) = default;
  friend constexpr Color operator*(const Color& p, const Color& q) {
    return {p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a};
  }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// A rectangle given by its lower-left corner and size (y up), in whatever space the caller says.
struct Rect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  constexpr float Right() const { return x + w; }
  constexpr float Top() const { return y + h; }
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  constexpr bool Empty() const { return w <= 0 || h <= 0; }
  constexpr Rect Intersect(const Rect& o) const {
    const float l = std::max(x, o.x), b = std::max(y, o.y);
    const float r = std::min(Right(), o.Right()), t = std::min(Top(), o.Top());
    return {l, b, std::max(0.f, r - l), std::max(0.f, t - b)};
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace quintaro
