// Where a rectangle of the design canvas lies on the drawn frame, in pixels (the canvas is
// letterboxed into the drawing target at the app's pixels per unit). For tests that read pictures.
#pragma once

#include "platform/loop/App.h"
#include "platform/scene/Geometry.h"

namespace quintaro::testing {

struct PixelBox {
  int x0, y0, x1, y1;  // from the top left, x1 and y1 past the last pixel
};

inline PixelBox CanvasToPixels(const App& app, Vec2 canvas, const Rect& r) {
  const float ppu = app.PixelsPerUnit();
  const Vec2 px = app.DrawableSize();
  const float ox = (px.x - canvas.x * ppu) / 2, oy = (px.y - canvas.y * ppu) / 2;
  return {static_cast<int>(ox + (r.x + canvas.x / 2) * ppu), static_cast<int>(oy + (canvas.y / 2 - r.Top()) * ppu),
          static_cast<int>(ox + (r.Right() + canvas.x / 2) * ppu), static_cast<int>(oy + (canvas.y / 2 - r.y) * ppu)};
}

}  // namespace quintaro::testing
