#include "platform/loop/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Image.h"
#include "platform/scene/Label.h"

namespace quintaro {

namespace {
// Half away from zero, as std::lround, without the library call (exact in double for any float).
int Round(float v) {
  if (std::isnan(v)) return static_cast<int>(std::lround(v));
  const double d = v;
  return static_cast<int>(d < 0 ? d - 0.5 : d + 0.5);
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out{0, 0, 0, 0};
  if (!SDL_IntersectRect(&a, &b, &out)) return {0, 0, 0, 0};
  return out;
}

bool Overlaps(const SDL_Rect& a, const SDL_Rect& b) { return SDL_HasIntersection(&a, &b) == SDL_TRUE; }

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out;
  SDL_UnionRect(&a, &b, &out);
  return out;
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return SDL_RectEquals(&a, &b) == SDL_TRUE; }

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

long Area(const SDL_Rect& r) { return static_cast<long>(r.w) * r.h; }

// Adds a rectangle to a set of damaged rectangles, merging it with any it touches where the two
// nearly fill the rectangle around them, so the set stays small without growing over what did not
// change (a ring of lights stays four strips, not the box around the ring). Rectangles that stay
// apart may overlap: that only costs time, as each rectangle is cleared and redrawn whole.
void AddDamage(std::vector<SDL_Rect>& set, SDL_Rect r) {
  if (r.w <= 0 || r.h <= 0) return;
  bool merged = true;
  while (merged) {
    merged = false;
    for (std::size_t i = 0; i < set.size(); ++i) {
      const SDL_Rect& s = set[i];
      // Touching or overlapping (a 1-pixel margin merges neighbours into one rectangle).
      const SDL_Rect grown{s.x - 1, s.y - 1, s.w + 2, s.h + 2};
      if (Overlaps(grown, r) && Area(Union(s, r)) * 4 <= (Area(s) + Area(r)) * 5) {
        r = Union(s, r);
        set.erase(set.begin() + static_cast<std::ptrdiff_t>(i));
        merged = true;
        break;
      }
    }
  }
  set.push_back(r);
}
}  // namespace

bool SceneRenderer::Item::SameLook(const Item& o) const {
  return tex == o.tex && surf == o.surf && serial == o.serial && SameRect(src, o.src) && SameRect(dst, o.dst) && SameRect(clip, o.clip) &&
         r == o.r && g == o.g && b == o.b && a == o.a && blend == o.blend;
}

SceneRenderer::~SceneRenderer() {
  if (frame_) SDL_DestroyTexture(frame_);
  for (auto& [k, e] : tex_)
    if (e.tex) SDL_DestroyTexture(e.tex);
  for (auto& [k, v] : variants_) {
    if (v.tex) SDL_DestroyTexture(v.tex);
    if (v.surf) SDL_FreeSurface(v.surf);
  }
}

bool SceneRenderer::UseVariant(Item& it, SDL_Surface* surface, const std::weak_ptr<void>& life,
                               std::uint64_t version) {
  const SDL_Rect src = it.src.w > 0 ? it.src : SDL_Rect{0, 0, surface->w, surface->h};
  const Uint32 mod = (Uint32{it.r} << 24) | (Uint32{it.g} << 16) | (Uint32{it.b} << 8) | it.a;
  const VariantKey key{surface, version, src, it.dst.w, it.dst.h, mod};
  auto found = variants_.find(key);
  if (found != variants_.end() && found->second.life.expired()) {
    if (found->second.tex) SDL_DestroyTexture(found->second.tex);
    if (found->second.surf) SDL_FreeSurface(found->second.surf);
    variants_.erase(found);
    found = variants_.end();
  }
  if (found == variants_.end()) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, it.dst.w, it.dst.h, 32, PIXEL_FORMAT);
    if (!out) return false;
    int ok;
    if (src.w == it.dst.w && src.h == it.dst.h) {
      // A plain copy: drawing straight from the picture may have left a colour on it.
      SDL_SetSurfaceColorMod(surface, 255, 255, 255);
      SDL_SetSurfaceAlphaMod(surface, 255);
      SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
      ok = SDL_BlitSurface(surface, &src, out, nullptr);
    } else {
      SDL_Rect s2 = src;
      ok = SDL_SoftStretchLinear(surface, &s2, out, nullptr);
    }
    if (ok != 0) {
      SDL_FreeSurface(out);
      return false;
    }
    // Apply the colour, and see whether the result can be copied without blending.
    bool opaque = true;
    const bool tinted = mod != 0xffffffffu;
    SDL_LockSurface(out);
    for (int y = 0; y < out->h && (tinted || opaque); ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
      if (!tinted) {
        Uint32 all = 0xffffffffu;
        for (int x = 0; x < out->w; ++x) all &= row[x];
        opaque = (all >> 24) == 255;
        continue;
      }
      for (int x = 0; x < out->w; ++x) {
        Uint32 p = row[x];
        const Uint32 a = ((p >> 24) * it.a + 127) / 255, r = (((p >> 16) & 255) * it.r + 127) / 255,
                     g = (((p >> 8) & 255) * it.g + 127) / 255, b = ((p & 255) * it.b + 127) / 255;
        p = (a << 24) | (r << 16) | (g << 8) | b;
        row[x] = p;
        opaque &= (p >> 24) == 255;
      }
    }
    SDL_UnlockSurface(out);
    Variant v;
    if (target_) {
      v.surf = out;
      v.inked = opaque ? std::vector<SDL_Rect>{SDL_Rect{0, 0, out->w, out->h}} : FindInked(out);
    } else {
      v.tex = SDL_CreateTextureFromSurface(r_, out);
      SDL_FreeSurface(out);
      if (!v.tex) return false;
      SDL_SetTextureBlendMode(v.tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    v.opaque = opaque;
    v.bytes = static_cast<std::size_t>(it.dst.w) * static_cast<std::size_t>(it.dst.h) * 4;
    v.life = life;
    v.serial = nextSerial_++;
    found = variants_.emplace(key, v).first;
  }
  Variant& v = found->second;
  v.lastUsed = frames_;
  it.tex = v.tex;
  it.surf = v.surf;
  it.inked = v.surf ? &v.inked : nullptr;
  it.serial = v.serial;
  it.src = {0, 0, 0, 0};
  it.r = it.g = it.b = it.a = 255;
  it.blend = v.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  it.stretched = false;
  return true;
}

void SceneRenderer::SweepVariants() {
  // A copy is kept a while after its last use: a moving reel cell comes out a pixel taller or
  // shorter from one frame to the next, and a symbol scrolls out of its window and back in. Past
  // the budget (a zoom makes a new size every frame) the longest unused go first, never one this
  // frame draws.
  constexpr std::uint64_t KEEP_FRAMES = 90;
  constexpr std::size_t BUDGET_BYTES = std::size_t{8} << 20;
  auto drop = [](Variant& v) {
    if (v.tex) SDL_DestroyTexture(v.tex);
    if (v.surf) SDL_FreeSurface(v.surf);
  };
  std::size_t bytes = 0;
  for (auto it = variants_.begin(); it != variants_.end();) {
    if (it->second.lastUsed + KEEP_FRAMES < frames_ || it->second.life.expired()) {
      drop(it->second);
      it = variants_.erase(it);
    } else {
      bytes += it->second.bytes;
      ++it;
    }
  }
  if (bytes <= BUDGET_BYTES) return;
  std::vector<decltype(variants_)::iterator> idle;
  for (auto it = variants_.begin(); it != variants_.end(); ++it)
    if (it->second.lastUsed < frames_) idle.push_back(it);
  std::sort(idle.begin(), idle.end(), [](auto a, auto b) { return a->second.lastUsed < b->second.lastUsed; });
  for (auto it : idle) {
    if (bytes <= BUDGET_BYTES) break;
    bytes -= it->second.bytes;
    drop(it->second);
    variants_.erase(it);
  }
}

bool SceneRenderer::UseSprite(Item& it, const std::shared_ptr<Sprite::Data>& d) {
  auto& e = tex_[d.get()];
  if (e.serial && e.life.expired()) {  // a new picture at the address of a freed one
    if (e.tex) SDL_DestroyTexture(e.tex);
    e = {};
  }
  if (!e.serial) {
    if (!target_ && !(e.tex = SDL_CreateTextureFromSurface(r_, d->surface))) return false;
    e.life = std::static_pointer_cast<void>(d);
    e.w = d->surface->w;
    e.h = d->surface->h;
    e.serial = nextSerial_++;
  }
  it.serial = e.serial;
  it.tex = e.tex;
  it.surf = nullptr;
  if (target_) {
    if (!d->inkedKnown) {
      d->inked = d->opaque ? std::vector<SDL_Rect>{SDL_Rect{0, 0, d->surface->w, d->surface->h}} : FindInked(d->surface);
      d->inkedKnown = true;
    }
    it.surf = d->surface;
    it.inked = &d->inked;
  }
  return true;
}

bool SceneRenderer::UseRaster(Item& it, const Label::Raster& r) {
  auto& e = tex_[&r];
  if (e.serial && (e.life.expired() || e.version != r.version)) {
    if (e.tex && !e.life.expired() && e.w == r.surface->w && e.h == r.surface->h) {
      SDL_UpdateTexture(e.tex, nullptr, r.surface->pixels, r.surface->pitch);
      e.version = r.version;
      e.serial = nextSerial_++;
    } else {
      if (e.tex) SDL_DestroyTexture(e.tex);
      e = {};
    }
  }
  if (!e.serial) {
    if (!target_) {
      if (!(e.tex = SDL_CreateTextureFromSurface(r_, r.surface))) return false;
      SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
    }
    e.life = std::static_pointer_cast<void>(r.life);
    e.version = r.version;
    e.w = r.surface->w;
    e.h = r.surface->h;
    e.serial = nextSerial_++;
  }
  it.serial = e.serial;
  it.tex = e.tex;
  it.surf = target_ ? r.surface : nullptr;
  it.inked = target_ ? &r.inked : nullptr;
  return true;
}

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

void SceneRenderer::Push(Item it) {
  it.bounds = Intersect(it.dst, it.clip);
  if (it.bounds.w <= 0 || it.bounds.h <= 0) {
    ++stats_.culled;
    return;
  }
  items_.push_back(it);
}

bool SceneRenderer::Draw(Scene& scene, const Viewport& vp) {
  vp_ = vp;
  stats_ = {};
  items_.clear();
  const SDL_Rect canvas{Round(vp.originX), Round(vp.originY), Round(vp.canvas.x * vp.ppu), Round(vp.canvas.y * vp.ppu)};
  ++frames_;
  for (auto& ch : scene.Root().Children()) Visit(*ch, {0, 0}, {1, 1}, canvas);
  // Textures of pictures and texts that are gone: only now, so no item of this frame points at one.
  if (frames_ % 120 == 0) Sweep();
  SweepVariants();

  const bool vpSame = vp.originX == lastVp_.originX && vp.originY == lastVp_.originY && vp.ppu == lastVp_.ppu &&
                      vp.canvas == lastVp_.canvas;
  Change change = valid_ && vpSame ? FindDamage(canvas) : Change::All;
  if (keptBuffer_) {
    // A drawing buffer made anew at another size holds nothing of the last frame.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    if (w != frameW_ || h != frameH_) change = Change::All;
    frameW_ = w;
    frameH_ = h;
  }
  if (change == Change::Some && !(retained_ && incremental_)) change = Change::All;
  if (change == Change::None && incremental_) {
    stats_.damagedPixels = 0;
  } else {
    if (frame_ && !BeginKeptFrame()) change = Change::All;
    if (change == Change::Some)
      DrawDamage();
    else
      DrawAll();
    if (frame_) EndKeptFrame();
  }
  valid_ = true;
  lastVp_ = vp;
  std::swap(last_, items_);
  stats_.textRasters = Label::RasterCount();
  return stats_.damagedPixels != 0;
}

bool SceneRenderer::KeepFrame() {
  if (target_) return true;
  if (DrawingBufferKept()) {
    SDL_GetRendererOutputSize(r_, &frameW_, &frameH_);
    keptBuffer_ = true;
    retained_ = true;
    valid_ = false;
    return true;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r_, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) return false;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r_, &w, &h);
  frame_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, std::max(1, w), std::max(1, h));
  if (!frame_) return false;
  frameW_ = std::max(1, w);
  frameH_ = std::max(1, h);
  SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
  retained_ = true;
  valid_ = false;
  return true;
}

bool SceneRenderer::BeginKeptFrame() {
  int w = 0, h = 0;
  SDL_SetRenderTarget(r_, nullptr);
  SDL_GetRendererOutputSize(r_, &w, &h);
  bool kept = true;
  if (w != frameW_ || h != frameH_) {
    SDL_Texture* fresh = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, std::max(1, w),
                                           std::max(1, h));
    if (fresh) {
      SDL_DestroyTexture(frame_);
      frame_ = fresh;
      frameW_ = std::max(1, w);
      frameH_ = std::max(1, h);
      SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    }
    kept = false;
  }
  SDL_SetRenderTarget(r_, frame_);
  return kept;
}

void SceneRenderer::EndKeptFrame() {
  SDL_SetRenderTarget(r_, nullptr);
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_RenderCopy(r_, frame_, nullptr, nullptr);
}

bool SceneRenderer::ReadPixels(SDL_Surface* into) {
  if (frame_) SDL_SetRenderTarget(r_, frame_);
  const int rc = SDL_RenderReadPixels(r_, nullptr, into->format->format, into->pixels, into->pitch);
  if (frame_) SDL_SetRenderTarget(r_, nullptr);
  return rc == 0;
}

void SceneRenderer::FillOpaque(const SDL_Rect& rect, const SDL_Rect* clip, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  SDL_SetClipRect(target_, clip);
  SDL_FillRect(target_, &rect, SDL_MapRGBA(target_->format, r, g, b, a));
}

void SceneRenderer::DrawItem(const Item& it, const SDL_Rect& clip) {
  if (it.surf) {
    // What the software renderer does with a texture, done with the picture's own pixels.
    SDL_SetClipRect(target_, &clip);
    SDL_SetSurfaceColorMod(it.surf, it.r, it.g, it.b);
    SDL_SetSurfaceAlphaMod(it.surf, it.a);
    SDL_SetSurfaceBlendMode(it.surf, it.blend);
    SDL_Rect src = it.src.w > 0 ? it.src : SDL_Rect{0, 0, it.surf->w, it.surf->h};
    SDL_Rect dst = it.dst;
    if (src.w != dst.w || src.h != dst.h) {
      SDL_BlitScaled(it.surf, &src, target_, &dst);  // only when no prepared copy could be made: nearest pixel
    } else if (it.blend == SDL_BLENDMODE_BLEND && it.inked) {
      // Blending a fully transparent pixel changes nothing: only the inked parts are copied.
      for (const SDL_Rect& k : *it.inked) {
        SDL_Rect part;
        if (!SDL_IntersectRect(&k, &src, &part)) continue;
        SDL_Rect to{dst.x + part.x - src.x, dst.y + part.y - src.y, part.w, part.h};
        SDL_BlitSurface(it.surf, &part, target_, &to);
      }
    } else {
      SDL_BlitSurface(it.surf, &src, target_, &dst);
    }
    ++stats_.drawCalls;
    return;
  }
  if (target_ && !it.tex && it.blend == SDL_BLENDMODE_NONE) {
    FillOpaque(it.dst, &clip, it.r, it.g, it.b, it.a);
    ++stats_.drawCalls;
    return;
  }
  SDL_RenderSetClipRect(r_, &clip);
  if (!it.tex) {
    SDL_SetRenderDrawBlendMode(r_, it.blend);
    SDL_SetRenderDrawColor(r_, it.r, it.g, it.b, it.a);
    SDL_RenderFillRect(r_, &it.dst);
  } else {
    SDL_SetTextureColorMod(it.tex, it.r, it.g, it.b);
    SDL_SetTextureAlphaMod(it.tex, it.a);
    SDL_SetTextureBlendMode(it.tex, it.blend);
    SDL_RenderCopy(r_, it.tex, it.src.w > 0 ? &it.src : nullptr, &it.dst);
  }
  // The software renderer draws at once unless it batches; the next blit must come after this.
  if (target_) SDL_RenderFlush(r_);
  ++stats_.drawCalls;
}

bool SceneRenderer::Opaque(const Item& it) const {
  if (!culling_ || !software_ || it.blend != SDL_BLENDMODE_NONE || it.stretched) return false;
  if (!it.surf) return true;  // a fill, or a texture cut within its bounds
  // A part that reached outside its picture would be cut short by the blit.
  const SDL_Rect src = it.src.w > 0 ? it.src : SDL_Rect{0, 0, it.surf->w, it.surf->h};
  return src.w == it.dst.w && src.h == it.dst.h && Contains(SDL_Rect{0, 0, it.surf->w, it.surf->h}, src);
}

void SceneRenderer::FindCovered() {
  occluders_.clear();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    items_[i].covered = false;
    if (Opaque(items_[i])) occluders_.push_back(i);
  }
  auto next = occluders_.begin();
  for (std::size_t i = 0; i < items_.size() && next != occluders_.end(); ++i) {
    if (*next == i) ++next;
    for (auto k = next; k != occluders_.end(); ++k)
      if (Contains(items_[*k].bounds, items_[i].bounds)) {
        items_[i].covered = true;
        ++stats_.covered;
        break;
      }
  }
}

std::size_t SceneRenderer::LastCovering(const SDL_Rect& r) const {
  for (auto k = occluders_.rbegin(); k != occluders_.rend(); ++k)
    if (Contains(items_[*k].bounds, r)) return *k;
  return NONE;
}

int SceneRenderer::Uncovered(const SDL_Rect& region, std::size_t after, SDL_Rect* parts) const {
  int n = 0;
  if (region.w <= 0 || region.h <= 0) return 0;
  parts[n++] = region;
  auto k = after == NONE ? occluders_.begin() : std::upper_bound(occluders_.begin(), occluders_.end(), after);
  for (; k != occluders_.end() && n > 0; ++k) {
    const SDL_Rect& o = items_[*k].bounds;
    SDL_Rect next[MAX_PARTS];
    int m = 0;
    bool fits = true;
    for (int p = 0; p < n && fits; ++p) {
      const SDL_Rect& r = parts[p];
      SDL_Rect c;
      if (!SDL_IntersectRect(&r, &o, &c)) {
        fits = m < MAX_PARTS;
        if (fits) next[m++] = r;
        continue;
      }
      // What is left of r around c: the bands above and below, then the sides between them.
      const SDL_Rect rest[4] = {{r.x, r.y, r.w, c.y - r.y},
                                {r.x, c.y + c.h, r.w, r.y + r.h - c.y - c.h},
                                {r.x, c.y, c.x - r.x, c.h},
                                {c.x + c.w, c.y, r.x + r.w - c.x - c.w, c.h}};
      for (const SDL_Rect& q : rest) {
        if (q.w <= 0 || q.h <= 0) continue;
        fits = m < MAX_PARTS;
        if (!fits) break;
        next[m++] = q;
      }
    }
    if (!fits) continue;  // too many pieces: leave this one drawn over
    std::copy(next, next + m, parts);
    n = m;
  }
  return n;
}

void SceneRenderer::DrawVisible(std::size_t i, const SDL_Rect& region) {
  const Item& it = items_[i];
  // A stretched copy is drawn with its whole rectangle and the region as clip (see FindDamage).
  if (it.stretched) {
    DrawItem(it, Intersect(it.clip, region));
    return;
  }
  SDL_Rect parts[MAX_PARTS];
  const int n = Uncovered(Intersect(it.bounds, region), i, parts);
  for (int p = 0; p < n; ++p) DrawItem(it, parts[p]);
}

void SceneRenderer::ClearVisible(const SDL_Rect& region, bool whole) {
  SDL_Rect parts[MAX_PARTS];
  const int n = Uncovered(region, NONE, parts);
  for (int p = 0; p < n; ++p) {
    if (target_) {
      FillOpaque(parts[p], &parts[p], 0, 0, 0, 255);
    } else if (whole && n == 1 && SameRect(parts[0], region)) {  // a clear ignores the clip
      SDL_RenderSetClipRect(r_, nullptr);
      SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
      SDL_RenderClear(r_);
    } else {
      SDL_RenderSetClipRect(r_, &parts[p]);
      SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
      SDL_RenderFillRect(r_, &parts[p]);
    }
  }
}

void SceneRenderer::DrawAll() {
  SDL_Rect whole{0, 0, 0, 0};
  if (target_)
    whole = {0, 0, target_->w, target_->h};
  else if (frame_)
    whole = {0, 0, frameW_, frameH_};
  else
    SDL_GetRendererOutputSize(r_, &whole.w, &whole.h);
  FindCovered();
  std::size_t from = LastCovering(whole);
  if (from == NONE) {
    from = 0;
    ClearVisible(whole, true);
  }
  for (std::size_t i = from; i < items_.size(); ++i)
    if (!items_[i].covered) DrawVisible(i, whole);
  stats_.damagedPixels = -1;
}

SceneRenderer::Change SceneRenderer::FindDamage(const SDL_Rect& canvas) {
  std::vector<SDL_Rect>& damage = damage_;
  damage.clear();
  // Pair this frame's items with last frame's by component and piece. Kept items must keep their
  // order, or the overlaps could come out differently: then everything is drawn again. Mostly the
  // next of last frame's items is the one; the index by key is made only when it is not.
  std::unordered_map<std::uint64_t, std::size_t> lastIndex;
  auto keyOf = [](const Item& it) {
    return (reinterpret_cast<std::uintptr_t>(it.key) << 4) ^ static_cast<std::uint64_t>(it.piece);
  };
  auto find = [&](const Item& it, std::size_t next) -> std::size_t {
    if (next < last_.size() && last_[next].key == it.key && last_[next].piece == it.piece) return next;
    if (lastIndex.empty() && !last_.empty()) {
      lastIndex.reserve(last_.size() * 2);
      for (std::size_t i = 0; i < last_.size(); ++i) lastIndex.emplace(keyOf(last_[i]), i);
    }
    auto f = lastIndex.find(keyOf(it));
    if (f == lastIndex.end() || last_[f->second].key != it.key || last_[f->second].piece != it.piece) return NONE;
    return f->second;
  };
  std::vector<bool>& matched = matched_;
  matched.assign(last_.size(), false);
  std::size_t prev = 0;
  bool first = true;
  for (const Item& it : items_) {
    const std::size_t j = find(it, first ? 0 : prev + 1);
    if (j == NONE || matched[j]) {
      AddDamage(damage, it.bounds);
      continue;
    }
    matched[j] = true;
    if (!first && j < prev) return Change::All;  // reordered
    first = false;
    prev = j;
    if (!it.SameLook(last_[j])) {
      AddDamage(damage, it.bounds);
      AddDamage(damage, last_[j].bounds);
    }
  }
  for (std::size_t j = 0; j < last_.size(); ++j)
    if (!matched[j]) AddDamage(damage, last_[j].bounds);
  if (damage.empty()) return Change::None;

  // Stretched items are redrawn whole or not at all in software, where a copy cut by a clip is
  // sampled from the cut source. A GPU clips by scissor, sampling the whole copy as before.
  for (int round = 0; round < 8 && software_; ++round) {
    bool grew = false;
    for (const Item& it : items_) {
      if (!it.stretched) continue;
      for (const SDL_Rect& d : damage)
        if (Overlaps(d, it.bounds) && !Contains(d, it.bounds)) {
          AddDamage(damage, it.bounds);
          grew = true;
          break;
        }
    }
    if (!grew) break;
  }
  long area = 0;
  for (auto& d : damage) {
    d = Intersect(d, canvas);
    area += Area(d);
  }
  if (area * 2 > Area(canvas)) return Change::All;  // cheaper to draw it all
  // Damage wholly outside the canvas (the letterbox) is nothing to draw.
  if (area == 0) return Change::None;
  stats_.damagedPixels = area;
  return Change::Some;
}

void SceneRenderer::DrawDamage() {
  FindCovered();
  for (const SDL_Rect& d : damage_) {
    if (d.w <= 0 || d.h <= 0) continue;
    std::size_t from = LastCovering(d);
    if (from == NONE) {
      from = 0;
      ClearVisible(d, false);
    }
    for (std::size_t i = from; i < items_.size(); ++i) {
      const Item& it = items_[i];
      if (!it.covered && Overlaps(it.bounds, d)) DrawVisible(i, d);
    }
  }
}

void SceneRenderer::Visit(Node& n, Vec2 parentPos, Vec2 parentScale, const SDL_Rect& clip) {
  if (!n.ActiveSelf() || n.IsDestroyed()) return;
  const Vec2 lp = n.LocalPosition(), ls = n.LocalScale();
  const Vec2 pos{parentPos.x + lp.x * parentScale.x, parentPos.y + lp.y * parentScale.y};
  const Vec2 sc{parentScale.x * ls.x, parentScale.y * ls.y};
  const float hw = n.Size().x * std::fabs(sc.x) * 0.5f, hh = n.Size().y * std::fabs(sc.y) * 0.5f;
  const float ppu = vp_.ppu;
  const float cx = vp_.originX + (pos.x + vp_.canvas.x * 0.5f) * ppu;
  const float cy = vp_.originY + (vp_.canvas.y * 0.5f - pos.y) * ppu;
  const int l = Round(cx - hw * ppu), r = Round(cx + hw * ppu);
  const int t = Round(cy - hh * ppu), b = Round(cy + hh * ppu);
  const SDL_Rect rect{l, t, r - l, b - t};

  bool masks = false;
  for (auto& c : n.Components()) {
    if (!c->IsEnabled()) continue;
    Component* comp = c.get();
    if (auto* img = dynamic_cast<Image*>(comp))
      AddImage(*img, rect, sc, clip);
    else if (auto* label = dynamic_cast<Label*>(comp))
      AddLabel(*label, cx, cy, sc, clip);
    else if (dynamic_cast<Mask*>(comp))
      masks = true;
  }
  if (n.Children().empty()) return;
  if (masks) {
    const SDL_Rect inner = Intersect(clip, rect);
    if (inner.w <= 0 || inner.h <= 0) return;
    for (auto& ch : n.Children()) Visit(*ch, pos, sc, inner);
    return;
  }
  for (auto& ch : n.Children()) Visit(*ch, pos, sc, clip);
}

void SceneRenderer::AddImage(Image& img, const SDL_Rect& dst, Vec2 scale, const SDL_Rect& clip) {
  const Color c = img.GetColor() * img.Tint();
  if (c.a <= 0.5f / 255.f || dst.w <= 0 || dst.h <= 0) return;
  Item it;
  it.key = &img;
  it.dst = dst;
  it.clip = clip;
  it.r = Byte(c.r);
  it.g = Byte(c.g);
  it.b = Byte(c.b);
  it.a = Byte(c.a);
  const Sprite& s = img.DrawnSprite();
  if (!s) {
    it.blend = c.a >= 1.f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    Push(it);
    return;
  }
  const auto& d = s.GetData();
  if (!UseSprite(it, d)) return;
  it.blend = d->opaque && c.a >= 1.f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  const int sw = d->surface->w, sh = d->surface->h;
  const SliceBorders sb = d->borders;
  const std::weak_ptr<void> life = std::static_pointer_cast<void>(d);
  auto push = [&](Item& p) {
    const int pw = p.src.w > 0 ? p.src.w : sw, ph = p.src.h > 0 ? p.src.h : sh;
    p.stretched = p.dst.w != pw || p.dst.h != ph;
    const bool modded = (p.r & p.g & p.b & p.a) != 255;
    if (p.inked && p.blend == SDL_BLENDMODE_BLEND) {
      // A fully transparent part (a blank reel cell) blends to nothing, stretched or tinted.
      bool seen = !p.inked->empty();
      if (seen && p.src.w > 0) {
        seen = false;
        for (const SDL_Rect& k : *p.inked) seen |= Overlaps(k, p.src);
      }
      if (!seen) return;
    }
    // Only what will be seen is worth preparing (reel cells far outside their window are not).
    if (software_ && (p.stretched || modded) && Overlaps(p.dst, p.clip)) UseVariant(p, d->surface, life, 0);
    Push(p);
  };
  if (img.GetType() != Image::Type::Sliced || !sb.Any() || (dst.w == sw && dst.h == sh)) {
    push(it);
    return;
  }
  // Nine pieces: the borders keep their size in design units (scaled with the node), the middle
  // stretches; borders that do not fit shrink together.
  const float kx = vp_.ppu * std::fabs(scale.x), ky = vp_.ppu * std::fabs(scale.y);
  float bl = sb.left * kx, br = sb.right * kx, bt = sb.top * ky, bb = sb.bottom * ky;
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
  const int dx[4] = {dst.x, dst.x + Round(bl), dst.x + dst.w - Round(br), dst.x + dst.w};
  const int dy[4] = {dst.y, dst.y + Round(bt), dst.y + dst.h - Round(bb), dst.y + dst.h};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      Item p = it;
      p.piece = j * 3 + i + 1;
      p.src = {sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
      p.dst = {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
      if (p.src.w <= 0 || p.src.h <= 0 || p.dst.w <= 0 || p.dst.h <= 0) continue;
      push(p);
    }
}

void SceneRenderer::AddLabel(Label& label, float cx, float cy, Vec2 scale, const SDL_Rect& clip) {
  const Label::Raster* r = label.EnsureRaster();
  if (!r || !r->surface) return;
  const int w = Round(static_cast<float>(r->surface->w) * std::fabs(scale.x));
  const int h = Round(static_cast<float>(r->surface->h) * std::fabs(scale.y));
  if (w <= 0 || h <= 0) return;
  Item it;
  it.key = &label;
  it.dst = {Round(cx - w * 0.5f), Round(cy - h * 0.5f), w, h};
  it.clip = clip;
  if (!UseRaster(it, *r)) return;
  it.blend = SDL_BLENDMODE_BLEND;
  it.stretched = w != r->surface->w || h != r->surface->h;
  if (software_ && it.stretched && Overlaps(it.dst, it.clip))
    UseVariant(it, r->surface, std::static_pointer_cast<void>(r->life), r->version);
  Push(it);
}

}  // namespace quintaro
