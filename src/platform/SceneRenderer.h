// Private to src/platform: draws a Scene with an SDL_Renderer (a window's, or the software
// renderer of a headless surface). Keeps one texture per picture and per text rendering.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/App.h"
#include "platform/Scene.h"
#include "platform/SdlInternal.h"

namespace quintaro {

class Image;
class Label;

struct Viewport {
  float originX = 0;  // pixel of the canvas's left edge
  float originY = 0;  // pixel of the canvas's top edge
  float ppu = 1;      // pixels per design unit
  Vec2 canvas{640, 1136};
};

class SceneRenderer {
 public:
  explicit SceneRenderer(SDL_Renderer* renderer) : r_(renderer) {}
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  void Draw(Scene& scene, const Viewport& vp);
  const RenderStats& Stats() const { return stats_; }

 private:
  struct TexEntry {
    SDL_Texture* tex = nullptr;
    std::weak_ptr<void> life;
    std::uint64_t version = 0;
    int w = 0, h = 0;
  };
  void Visit(Node& n, Vec2 parentPos, Vec2 parentScale, const SDL_Rect& clip);
  void DrawImage(Image& img, const SDL_Rect& dst, Vec2 scale, const SDL_Rect& clip);
  void DrawLabel(Label& label, float cx, float cy, Vec2 scale, const SDL_Rect& clip);
  void SetClip(const SDL_Rect& clip);
  SDL_Texture* SpriteTexture(const std::shared_ptr<Sprite::Data>& d);
  SDL_Texture* RasterTexture(const Label::Raster& r);
  void Sweep();

  SDL_Renderer* r_;
  Viewport vp_;
  RenderStats stats_;
  SDL_Rect currentClip_{0, 0, 0, 0};
  std::unordered_map<const void*, TexEntry> tex_;
  std::uint64_t frames_ = 0;
};

}  // namespace quintaro
