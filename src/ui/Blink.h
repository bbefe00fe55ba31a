// The blinking overlay of a button: a second picture laid over it that fades in and out once a
// second of game time (all overlays in step). Holding the button hides the overlay so the pressed
// picture shows; a release always clears the pause, even one the controller asked for.
#pragma once

#include <string>

#include "platform/scene/Scene.h"

namespace quintaro {

class Image;

class Blink : public Component {
 public:
  void StartBlink(const std::string& sprite);
  void PauseBlink();
  void ResumeBlink() { isPaused = false; }

  void Update(float dt) override;
  bool HandlesPointer() const override { return true; }
  void OnPointerDown(const PointerEvent&) override { PauseBlink(); }
  void OnPointerUp(const PointerEvent&) override { isPaused = false; }

  Node* Cover() const { return cover.Get(); }
  bool IsBlinking() const { return isBlinking; }
  bool IsPaused() const { return isPaused; }

 private:
  Ref<Node> cover;
  bool isBlinking = false;
  bool isPaused = false;
};

}  // namespace quintaro
