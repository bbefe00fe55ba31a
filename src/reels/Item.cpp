#include "reels/Item.h"

#include <string>

#include "platform/scene/Image.h"
#include "ui/ElementFactory.h"
#include "ui/TriangleWave.h"

namespace quintaro {

namespace {
constexpr float GLOW_TIME = 0.5f;   // one pulse: up for a quarter of it, down for the next
constexpr float REST_SCALE = 0.95f;  // the scale the reel gives every cell
constexpr float PULSE_SCALE = 0.05f;
constexpr float COVER_ALPHA = 0.5f;
}  // namespace

void Item::RunEffect() {
  if (isRunningEffect) StopEffect();
  Node* c = CreateImage("Images/item_" + std::to_string(type) + "_on", Vec2{0, 0}, Color{1, 1, 1, 0},
                        static_cast<int>(Image::Type::Sliced));
  c->SetParent(&GetNode());  // at the cell's centre, scale 1: it pulses with the cell
  cover = c;
  timerEffect = 0;
  isRunningEffect = true;
}

void Item::StopEffect() {
  if (!isRunningEffect) return;
  if (Node* c = cover.Get()) c->Destroy();
  cover.Reset();
  timerEffect = 0;
  isRunningEffect = false;
}

void Item::Update(float dt) {
  if (!isRunningEffect) return;
  // Tested before this frame's time is added, so the last frame drawn is within one frame of the
  // end of the pulse and the cell is left within a frame's worth of its resting scale.
  if (timerEffect > GLOW_TIME) {
    StopEffect();
    return;
  }
  timerEffect += dt;
  const float p = TriangleWave(4 * timerEffect);
  const float s = REST_SCALE + PULSE_SCALE * p;
  GetNode().SetLocalScale(Vec2{s, s});
  if (Node* c = cover.Get()) {
    if (auto* img = c->GetComponent<Image>()) img->SetColor(Color{1, 1, 1, COVER_ALPHA * p});
  }
}

}  // namespace quintaro
