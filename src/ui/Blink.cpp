/*
 * Update recomputes the cover's alpha from the scene's game time on each running frame, so a
 * resumed overlay falls back into step without a timer of its own.
 */
#include "ui/Blink.h"

#include "platform/scene/Image.h"
#include "ui/ElementFactory.h"
#include "ui/TriangleWave.h"

namespace quintaro {

void Blink::StartBlink(const std::string& sprite) {
  if (isBlinking) return;
  Node* c = CreateImage(sprite, {0, 0}, Color{1, 1, 1, 0});
  c->SetParent(&GetNode());
  cover = c;
  isBlinking = true;
}

void Blink::PauseBlink() {
  // Ignored before StartBlink, so an early press cannot leave the later overlay paused.
  if (isPaused || !isBlinking) return;
  if (Node* c = cover.Get())
    if (auto* img = c->GetComponent<Image>()) img->SetColor({1, 1, 1, 0});
  isPaused = true;
}

void Blink::Update(float) {
  if (isPaused || !isBlinking) return;
  Node* c = cover.Get();
  if (!c) return;
  if (auto* img = c->GetComponent<Image>())
    img->SetColor({1, 1, 1, TriangleWave(static_cast<float>(2.0 * GetScene().GameTime()))});
}

}  // namespace quintaro
