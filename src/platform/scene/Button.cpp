/*
 * Turns pointer events into click handler calls and shows the button's state on its target image.
 * The setters of look and state, like the press and release handlers, change a field and then call
 * Refresh, which works out the look again from interactable_, pressedBy_ and transition_.
 */
#include "platform/scene/Button.h"

namespace quintaro {

void Button::Awake() {
  if (!target_) target_ = GetNode().GetComponent<Image>();
  Refresh();
}

void Button::AddClickHandler(std::function<void()> handler) {
  if (handler) handlers_.push_back(std::move(handler));
}

void Button::SetInteractable(bool on) {
  interactable_ = on;
  // Forgets the press, so its later release is ignored and re-enabling does not show the button
  // held.
  if (!on) pressedBy_ = -1;
  Refresh();
}

void Button::SetTransition(Transition t) {
  transition_ = t;
  Refresh();
}

void Button::SetColors(const ColorBlock& c) {
  colors_ = c;
  Refresh();
}

void Button::SetPressedSprite(Sprite s) {
  pressedSprite_ = std::move(s);
  Refresh();
}

void Button::SetDisabledSprite(Sprite s) {
  disabledSprite_ = std::move(s);
  Refresh();
}

void Button::SetTargetGraphic(Image* image) {
  // The old image gets its plain look back; otherwise it would keep the last tint or swapped
  // picture.
  if (Image* old = target_.Get(); old && old != image) {
    old->SetTint(Color::White());
    old->SetOverrideSprite({});
  }
  target_ = image;
  Refresh();
}

void Button::OnPointerDown(const PointerEvent& e) {
  if (!interactable_) return;
  pressedBy_ = e.pointerId;
  Refresh();
}

void Button::OnPointerUp(const PointerEvent& e) {
  if (pressedBy_ != e.pointerId) return;
  pressedBy_ = -1;
  Refresh();
}

void Button::OnPointerClick(const PointerEvent&) {
  if (!interactable_ || !IsEnabled() || !GetNode().ActiveInHierarchy()) return;
  // A copy: a handler may add handlers or destroy this button.
  auto handlers = handlers_;
  for (auto& h : handlers) h();
}

// Each case sets both tint and override, so nothing of a former transition stays behind. Disabled
// wins over pressed, and an empty sprite lets the image draw its own.
void Button::Refresh() {
  Image* img = target_.Get();
  if (!img) return;
  const bool pressed = pressedBy_ >= 0;
  switch (transition_) {
    case Transition::ColorTint:
      img->SetOverrideSprite({});
      img->SetTint(!interactable_ ? colors_.disabled : pressed ? colors_.pressed : colors_.normal);
      break;
    case Transition::SpriteSwap:
      img->SetTint(Color::White());
      img->SetOverrideSprite(!interactable_ ? disabledSprite_ : pressed ? pressedSprite_ : Sprite{});
      break;
    case Transition::None:
      img->SetTint(Color::White());
      img->SetOverrideSprite({});
      break;
  }
}

}  // namespace quintaro
