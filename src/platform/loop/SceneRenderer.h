// Private to src/platform: draws a Scene with an SDL_Renderer (a window's, or the software
// renderer of a headless surface). With a window, keeps one texture per picture and per text
// rendering.
//
// Drawing goes in two passes: the tree is turned into a list of draw items (one per rectangle
// copied or filled), then the list is drawn. A frame whose list looks like the last one's is not
// drawn at all. On a target that keeps its pixels between frames (the headless surface, or a
// window's kept frame texture) only the damage is redrawn: the rectangles of items that appeared, went or
// changed since the last frame, grown until they hold every stretched item they touch whole (a
// stretched copy cut by a clip does not sample exactly like the uncut one). Every damaged
// rectangle is cleared and all items over it are drawn again in order (less what is hidden, below),
// so the result is the same picture a full redraw makes.
//
// With the software renderer, stretched copies and copies with a colour or opacity applied are
// several times slower than plain ones, so such an item is drawn from a prepared copy of its
// picture at its drawn size with the colour applied, kept for a while after its last use (within
// a memory budget).
//
// Headless, pictures are copied straight from their own pixels into the drawing surface with the
// blits the software renderer itself uses (same clipping, colour, opacity and blending), so the
// picture is the same without the renderer's texture: a full copy of every picture, made again by
// every App. Filled rectangles that blend still go through the renderer, whose blending fill SDL
// does not offer otherwise. Blending leaves a pixel under a fully transparent one as it was, so only
// the inked parts of a picture are blended, and a part with no ink at all (a blank reel cell) is
// neither prepared nor drawn.
//
// In software, what an opaque item (copied or filled without blending, so it replaces every pixel
// under it) hides whole is not drawn, drawing a region starts at the last opaque item that holds
// all of it (the cabinet makes the backdrop and the clearing unnecessary), and an item is drawn
// only in the parts of its rectangle that no later opaque item covers (a few rectangles at most;
// stretched copies are drawn whole, as above).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/loop/App.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SdlInternal.h"

namespace quintaro {

class Image;
class Label;

struct Viewport {
  float originX = 0;  // pixel of the canvas's left edge
  float originY = 0;  // pixel of the canvas's top edge
  float ppu = 1;      // pixels per design unit
  Vec2 canvas{640, 1136};
};

// True when what is drawn into the window's back buffer is still there after it is presented, so a
// frame can be drawn over the last one. The desktop's windows make no such promise; the page's
// canvas does when the browser granted it (DrawingBufferWeb.cpp).
bool DrawingBufferKept();

class SceneRenderer {
 public:
  // `surface`: the headless drawing surface behind `renderer` (the software renderer's), drawn into
  // directly; it keeps its pixels from one frame to the next, so damage drawing is possible. Null for
  // a window. `software`: prepare stretched and tinted copies (see above); always so with a surface.
  SceneRenderer(SDL_Renderer* renderer, SDL_Surface* surface, bool software)
      : r_(renderer), target_(surface), retained_(surface != nullptr), software_(software || surface) {}
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  // Draws the scene, or nothing when it looks exactly as it did at the last Draw; false then (a
  // window need not be presented). With a kept frame (below) the picture is then copied to the
  // window's back buffer.
  bool Draw(Scene& scene, const Viewport& vp);
  // A window's back buffer does not keep its pixels from one present to the next: the frame is
  // kept in a target texture instead, so only the damage is redrawn into it, and the texture is
  // copied to the back buffer for each frame that changed. Where the window's drawing buffer does
  // keep its pixels (DrawingBufferKept: the page's canvas) the damage is drawn straight into it and
  // nothing is copied; it is repainted whole when its size changes. False when neither is possible
  // (no target textures); then every changed frame is repainted whole.
  bool KeepFrame();
  // The last frame's pixels, from the kept frame or the current target; false with SDL's reason.
  bool ReadPixels(SDL_Surface* into);
  // The next Draw repaints everything.
  void Invalidate() { valid_ = false; }
  // Off: every Draw repaints everything (the last full picture stays a valid start for damage).
  void SetIncremental(bool on) { incremental_ = on; }
  // Off: every item is drawn, hidden or not (tests compare the two).
  void SetCulling(bool on) { culling_ = on; }
  const RenderStats& Stats() const { return stats_; }

 private:
  struct TexEntry {
    SDL_Texture* tex = nullptr;  // null when drawing into the surface
    std::weak_ptr<void> life;
    std::uint64_t version = 0;
    std::uint64_t serial = 0;  // changes whenever the pixels behind `tex` change
    int w = 0, h = 0;
  };
  struct Item {
    const void* key = nullptr;  // the component
    int piece = 0;              // which of its rectangles
    SDL_Texture* tex = nullptr;   // with a window
    SDL_Surface* surf = nullptr;  // headless; neither: a filled rectangle
    const std::vector<SDL_Rect>* inked = nullptr;  // of `surf`: where it is not fully transparent
    std::uint64_t serial = 0;
    SDL_Rect src{0, 0, 0, 0};   // w == 0: the whole texture
    SDL_Rect dst{0, 0, 0, 0};
    SDL_Rect clip{0, 0, 0, 0};
    SDL_Rect bounds{0, 0, 0, 0};  // dst within clip
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    bool stretched = false;
    bool covered = false;  // a later opaque item hides it whole (this frame)
    bool SameLook(const Item& o) const;
    bool Textured() const { return tex || surf; }
  };

  void Visit(Node& n, Vec2 parentPos, Vec2 parentScale, const SDL_Rect& clip);
  void AddImage(Image& img, const SDL_Rect& dst, Vec2 scale, const SDL_Rect& clip);
  void AddLabel(Label& label, float cx, float cy, Vec2 scale, const SDL_Rect& clip);
  void Push(Item it);
  void DrawItem(const Item& it, const SDL_Rect& clip);
  // Replaces every pixel of its bounds, whatever was there.
  bool Opaque(const Item& it) const;
  void FindCovered();
  static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
  static constexpr int MAX_PARTS = 8;
  // The last opaque item whose bounds hold `r`, or NONE.
  std::size_t LastCovering(const SDL_Rect& r) const;
  // `region` less what opaque items after `after` (NONE: all of them) cover, in at most MAX_PARTS
  // rectangles (an item that would cut it into more is not taken away); the count.
  int Uncovered(const SDL_Rect& region, std::size_t after, SDL_Rect* parts) const;
  // Item i, or the clearing, drawn inside `region` where nothing opaque drawn later hides it.
  void DrawVisible(std::size_t i, const SDL_Rect& region);
  // `whole`: the region is the whole target, which a renderer clear may wipe at once.
  void ClearVisible(const SDL_Rect& region, bool whole);
  void DrawAll();
  enum class Change { None, Some, All };
  // Fills damage_ with what changed since last frame; All when a full repaint is needed or cheaper.
  Change FindDamage(const SDL_Rect& canvas);
  void DrawDamage();
  // Points the renderer at the kept frame, made anew at the output's size when that changed;
  // false when the kept frame was lost and must be repainted whole.
  bool BeginKeptFrame();
  void EndKeptFrame();
  // Point the item at the picture's pixels (a texture, or the surface itself); false on failure.
  bool UseSprite(Item& it, const std::shared_ptr<Sprite::Data>& d);
  bool UseRaster(Item& it, const Label::Raster& r);
  void FillOpaque(const SDL_Rect& rect, const SDL_Rect* clip, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
  void Sweep();
  // A prepared copy of `src` (a part of `surface`) at w x h with the colour applied; null on failure.
  bool UseVariant(Item& it, SDL_Surface* surface, const std::weak_ptr<void>& life, std::uint64_t version);
  void SweepVariants();

  struct VariantKey {
    const void* surface;
    std::uint64_t version;
    SDL_Rect src;
    int w, h;
    Uint32 mod;
    bool operator==(const VariantKey& o) const {
      return surface == o.surface && version == o.version && SDL_RectEquals(&src, &o.src) && w == o.w && h == o.h &&
             mod == o.mod;
    }
  };
  struct VariantHash {
    std::size_t operator()(const VariantKey& k) const {
      std::size_t h = std::hash<const void*>()(k.surface) ^ (k.version * 0x9e3779b97f4a7c15ull);
      for (int v : {k.src.x, k.src.y, k.src.w, k.src.h, k.w, k.h}) h = h * 1000003u ^ static_cast<std::size_t>(v);
      return h ^ (static_cast<std::size_t>(k.mod) << 1);
    }
  };
  struct Variant {
    SDL_Texture* tex = nullptr;
    SDL_Surface* surf = nullptr;  // owned
    std::vector<SDL_Rect> inked;
    std::weak_ptr<void> life;
    std::uint64_t serial = 0;
    std::uint64_t lastUsed = 0;
    std::size_t bytes = 0;
    bool opaque = false;
  };

  SDL_Renderer* r_;
  SDL_Surface* target_;
  SDL_Texture* frame_ = nullptr;  // the kept frame of a window
  bool keptBuffer_ = false;       // the window's drawing buffer keeps the frame itself
  int frameW_ = 0, frameH_ = 0;   // the size of the kept frame or drawing buffer
  bool retained_;
  bool software_;
  std::unordered_map<VariantKey, Variant, VariantHash> variants_;
  bool incremental_ = true;
  bool culling_ = true;
  std::vector<std::size_t> occluders_;  // indices of this frame's opaque items, in drawing order
  bool valid_ = false;
  Viewport vp_;
  Viewport lastVp_;
  RenderStats stats_;
  std::vector<Item> items_, last_;
  std::vector<SDL_Rect> damage_;  // kept between frames only to keep their memory
  std::vector<bool> matched_;
  std::unordered_map<const void*, TexEntry> tex_;
  std::uint64_t frames_ = 0;
  std::uint64_t nextSerial_ = 1;
};

}  // namespace quintaro
