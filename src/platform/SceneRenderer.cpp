/*
 * Draws a scene's node tree through SDL. Draw clears the target, clips to the canvas and lets
 * Visit walk the tree, which turns design units into pixels and draws a node before its children,
 * so children lie on top. Textures are kept in tex_ under the address of their source, with a weak
 * pointer that tells whether that source still lives. SetClip remembers the last rectangle, so
 * clip changes during the walk must go through it. The destructor destroys the textures, so the
 * SDL renderer must outlive this object.
 */
#include "platform/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/Image.h"
#include "platform/Label.h"

namespace quintaro {

namespace {
int Round(float v) { return static_cast<int>(std::lround(v)); }

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out{0, 0, 0, 0};
  if (!SDL_IntersectRect(&a, &b, &out)) return {0, 0, 0, 0};
  return out;
}

bool Overlaps(const SDL_Rect& a, const SDL_Rect& b) { return SDL_HasIntersection(&a, &b) == SDL_TRUE; }

// Clamping comes first so that a colour above 1 cannot wrap round: 1.2 gives 255, and 0.5 gives
// 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
}  // namespace

SceneRenderer::~SceneRenderer() {
  for (auto& [k, e] : tex_)
    if (e.tex) SDL_DestroyTexture(e.tex);
}

SDL_Texture* SceneRenderer::SpriteTexture(const std::shared_ptr<Sprite::Data>& d) {
  auto& e = tex_[d.get()];
  if (e.tex && e.life.expired()) {  // a new picture at the address of a freed one
    SDL_DestroyTexture(e.tex);
    e.tex = nullptr;
  }
  // A failed creation leaves tex null, so the next draw tries again.
  if (!e.tex) {
    e.tex = SDL_CreateTextureFromSurface(r_, d->surface);
    e.life = std::static_pointer_cast<void>(d);
    e.w = d->surface->w;
    e.h = d->surface->h;
  }
  return e.tex;
}

// A raster can be redrawn at the same address, so the entry also remembers the version it was made
// from and is refreshed when that differs.
SDL_Texture* SceneRenderer::RasterTexture(const Label::Raster& r) {
  auto& e = tex_[&r];
  if (e.tex && (e.life.expired() || e.version != r.version)) {
    // Same living raster and same size: the new pixels go into the existing texture. A changed
    // size or an expired owner needs a new one.
    if (!e.life.expired() && e.w == r.surface->w && e.h == r.surface->h) {
      SDL_UpdateTexture(e.tex, nullptr, r.surface->pixels, r.surface->pitch);
      e.version = r.version;
      return e.tex;
    }
    SDL_DestroyTexture(e.tex);
    e.tex = nullptr;
  }
  if (!e.tex) {
    e.tex = SDL_CreateTextureFromSurface(r_, r.surface);
    if (e.tex) SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
    e.life = std::static_pointer_cast<void>(r.life);
    e.version = r.version;
    e.w = r.surface->w;
    e.h = r.surface->h;
  }
  return e.tex;
}

// The lookups replace a dead entry only when its address is used again; without this sweep,
// textures of freed pictures would pile up.
void SceneRenderer::Sweep() {
  for (auto it = tex_.begin(); it != tex_.end();) {
    if (it->second.life.expired()) {
      if (it->second.tex) SDL_DestroyTexture(it->second.tex);
      it = tex_.erase(it);
    } else {
      ++it;
    }
  }
}

void SceneRenderer::SetClip(const SDL_Rect& clip) {
  if (SDL_RectEquals(&clip, &currentClip_)) return;
  currentClip_ = clip;
  SDL_RenderSetClipRect(r_, &clip);
}

void SceneRenderer::Draw(Scene& scene, const Viewport& vp) {
  vp_ = vp;
  stats_ = {};
  if (++frames_ % 120 == 0) Sweep();
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
  SDL_RenderClear(r_);
  const SDL_Rect canvas{Round(vp.originX), Round(vp.originY), Round(vp.canvas.x * vp.ppu), Round(vp.canvas.y * vp.ppu)};
  // The clip was just removed without SetClip, so the remembered one is stale. Left as it was, it
  // could equal the canvas and SetClip would skip the call.
  currentClip_ = {0, 0, 0, 0};
  SetClip(canvas);
  for (auto& ch : scene.Root().Children()) Visit(*ch, {0, 0}, {1, 1}, canvas);
  stats_.textRasters = Label::RasterCount();
}

// An inactive or destroyed node hides its whole subtree. Position and scale build up from the
// parent's, so a child's offset grows with its parent's scale.
void SceneRenderer::Visit(Node& n, Vec2 parentPos, Vec2 parentScale, const SDL_Rect& clip) {
  if (!n.ActiveSelf() || n.IsDestroyed()) return;
  const Vec2 lp = n.LocalPosition(), ls = n.LocalScale();
  const Vec2 pos{parentPos.x + lp.x * parentScale.x, parentPos.y + lp.y * parentScale.y};
  const Vec2 sc{parentScale.x * ls.x, parentScale.y * ls.y};
  const float hw = n.Size().x * std::fabs(sc.x) * 0.5f, hh = n.Size().y * std::fabs(sc.y) * 0.5f;
  const float ppu = vp_.ppu;
  // Design units start at the canvas centre with y up, pixels at the top left with y down. With
  // ppu 0.5, origin 0 and a 640 x 1136 canvas, a node at (100, 200) is centred on pixel (210,
  // 184).
  const float cx = vp_.originX + (pos.x + vp_.canvas.x * 0.5f) * ppu;
  const float cy = vp_.originY + (vp_.canvas.y * 0.5f - pos.y) * ppu;
  // The edges are rounded, not the size, so neighbours meeting at 12.3 both use pixel 12 and leave
  // no gap or overlap.
  const int l = Round(cx - hw * ppu), r = Round(cx + hw * ppu);
  const int t = Round(cy - hh * ppu), b = Round(cy + hh * ppu);
  const SDL_Rect rect{l, t, r - l, b - t};

  // A mask clips only the children; the node's own pictures and labels use the incoming clip,
  // wherever the mask stands among the components.
  bool masks = false;
  for (auto& c : n.Components()) {
    if (!c->IsEnabled()) continue;
    Component* comp = c.get();
    if (auto* img = dynamic_cast<Image*>(comp))
      DrawImage(*img, rect, sc, clip);
    else if (auto* label = dynamic_cast<Label*>(comp))
      DrawLabel(*label, cx, cy, sc, clip);
    else if (dynamic_cast<Mask*>(comp))
      masks = true;
  }
  if (n.Children().empty()) return;
  if (masks) {
    // Cutting with the incoming clip means nested masks can only narrow it; once nothing is left,
    // the subtree is skipped.
    const SDL_Rect inner = Intersect(clip, rect);
    if (inner.w <= 0 || inner.h <= 0) return;
    for (auto& ch : n.Children()) Visit(*ch, pos, sc, inner);
    return;
  }
  for (auto& ch : n.Children()) Visit(*ch, pos, sc, clip);
}

void SceneRenderer::DrawImage(Image& img, const SDL_Rect& dst, Vec2 scale, const SDL_Rect& clip) {
  const Color c = img.GetColor() * img.Tint();
  // Alpha below half of 1/255 would round to 0 and show nothing.
  if (c.a <= 0.5f / 255.f || dst.w <= 0 || dst.h <= 0) return;
  if (!Overlaps(dst, clip)) {
    ++stats_.culled;
    return;
  }
  SetClip(clip);
  const Sprite& s = img.DrawnSprite();
  if (!s) {
    SDL_SetRenderDrawBlendMode(r_, c.a >= 1.f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    SDL_RenderFillRect(r_, &dst);
    ++stats_.drawCalls;
    return;
  }
  const auto& d = s.GetData();
  SDL_Texture* tex = SpriteTexture(d);
  if (!tex) return;
  // These settings stay on the texture, and images with the same sprite share it, so every draw
  // must set colour, alpha and blend mode again.
  SDL_SetTextureColorMod(tex, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(tex, Byte(c.a));
  SDL_SetTextureBlendMode(tex, d->opaque && c.a >= 1.f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const int sw = d->surface->w, sh = d->surface->h;
  const SliceBorders sb = d->borders;
  if (img.GetType() != Image::Type::Sliced || !sb.Any() || (dst.w == sw && dst.h == sh)) {
    SDL_RenderCopy(r_, tex, nullptr, &dst);
    ++stats_.drawCalls;
    return;
  }
  // Nine pieces: the borders keep their size in design units (scaled with the node), the middle
  // stretches; borders that do not fit shrink together.
  const float kx = vp_.ppu * std::fabs(scale.x), ky = vp_.ppu * std::fabs(scale.y);
  float bl = sb.left * kx, br = sb.right * kx, bt = sb.top * ky, bb = sb.bottom * ky;
  // Borders of 20 and 20 in a width of 30 get the factor 0.75, become 15 each and leave no middle.
  if (bl + br > dst.w) {
    const float f = dst.w / (bl + br);
    bl *= f;
    br *= f;
  }
  if (bt + bb > dst.h) {
    const float f = dst.h / (bt + bb);
    bt *= f;
    bb *= f;
  }
  const int sx[4] = {0, sb.left, sw - sb.right, sw};
  const int sy[4] = {0, sb.top, sh - sb.bottom, sh};
  // The far borders are measured back from the far edge, so the middle takes up any rounding
  // difference and the pieces end exactly at the edge of dst.
  const int dx[4] = {dst.x, dst.x + Round(bl), dst.x + dst.w - Round(br), dst.x + dst.w};
  const int dy[4] = {dst.y, dst.y + Round(bt), dst.y + dst.h - Round(bb), dst.y + dst.h};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const SDL_Rect src{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
      const SDL_Rect to{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
      // Rounding can even make the middle negative: borders of 7.5 in a width of 15 round to 8
      // each, which leaves -1.
      if (src.w <= 0 || src.h <= 0 || to.w <= 0 || to.h <= 0) continue;
      SDL_RenderCopy(r_, tex, &src, &to);
      ++stats_.drawCalls;
    }
}

// The raster's size is taken as pixels already, so only the node's scale is applied, not ppu. The
// text is centred on the node, whose own size plays no part.
void SceneRenderer::DrawLabel(Label& label, float cx, float cy, Vec2 scale, const SDL_Rect& clip) {
  const Label::Raster* r = label.EnsureRaster();
  if (!r || !r->surface) return;
  const int w = Round(static_cast<float>(r->surface->w) * std::fabs(scale.x));
  const int h = Round(static_cast<float>(r->surface->h) * std::fabs(scale.y));
  if (w <= 0 || h <= 0) return;
  const SDL_Rect dst{Round(cx - w * 0.5f), Round(cy - h * 0.5f), w, h};
  // Checked before RasterTexture, so a label outside the clip costs no upload.
  if (!Overlaps(dst, clip)) {
    ++stats_.culled;
    return;
  }
  SDL_Texture* tex = RasterTexture(*r);
  if (!tex) return;
  SetClip(clip);
  SDL_RenderCopy(r_, tex, nullptr, &dst);
  ++stats_.drawCalls;
}

}  // namespace quintaro
