// Button: click handlers on a node with an image (its target graphic). A click is a press and a
// release on this same button while it is usable (interactable); the topmost pointer-catching
// element takes the press, so a button under a modal backdrop gets nothing.
//
//   auto* b = node->AddComponent<Button>();          // target graphic: the node's Image
//   b->AddClickHandler([this] { StartSpin(); });
//   b->SetTransition(Button::Transition::SpriteSwap);
//   b->SetPressedSprite(Sprite::Load("Images/bt_spin_on"));
//   b->SetInteractable(false);                       // greyed (tint) or disabled sprite; no clicks
//
// The default transition is a colour tint of the target graphic (multiplied over its own colour).
// Handlers run in the order they were added, inside the pointer dispatch; a handler may destroy
// the button or its popup (destruction is deferred).
#pragma once

#include <functional>
#include <vector>

#include "platform/scene/Image.h"
#include "platform/scene/Scene.h"

namespace quintaro {

class Button : public Component {
 public:
  enum class Transition { None, ColorTint, SpriteSwap };
  struct ColorBlock {
    Color normal{1, 1, 1, 1};
    Color pressed{0.784f, 0.784f, 0.784f, 1};
    Color disabled{0.784f, 0.784f, 0.784f, 0.5f};
  };

  void Awake() override;

  void AddClickHandler(std::function<void()> handler);
  void RemoveAllClickHandlers() { handlers_.clear(); }

  void SetInteractable(bool on);
  bool IsInteractable() const { return interactable_; }

  void SetTransition(Transition t);
  Transition GetTransition() const { return transition_; }
  void SetColors(const ColorBlock& c);
  void SetPressedSprite(Sprite s);
  void SetDisabledSprite(Sprite s);
  void SetTargetGraphic(Image* image);
  Image* TargetGraphic() const { return target_.Get(); }

  // Held down by a pointer right now (and usable).
  bool IsPressed() const { return pressedBy_ >= 0; }

  bool HandlesPointer() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;

 private:
  void Refresh();

  std::vector<std::function<void()>> handlers_;
  Ref<Image> target_;
  Transition transition_ = Transition::ColorTint;
  ColorBlock colors_;
  Sprite pressedSprite_;
  Sprite disabledSprite_;
  bool interactable_ = true;
  std::int64_t pressedBy_ = -1;
};

}  // namespace quintaro
