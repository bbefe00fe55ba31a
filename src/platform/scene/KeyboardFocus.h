// Keyboard focus over the scene's buttons: Tab and Shift+Tab (and the arrow keys) move it through
// the buttons that a tap could reach now, in reading order (top to bottom, rows left to right);
// Enter or Space presses the button in focus as a tap would. A ring is drawn around that button,
// over everything, in two tones (a white band between black edges) so it stands out against any
// colour. Focus and ring exist only while the player navigates with the keys: a click or a touch
// puts them away, and until the first Tab or arrow nothing of this shows or is traced.
//
//   auto* focus = gameNode->AddComponent<KeyboardFocus>();
//   focus->SetBackTaps({"adclose", "cancel", "back", "close"});
//   scene.AddKeyHandler([focus](const KeyEvent& e) {
//     if (focus->OnKey(e.name)) return;   // moved, or pressed the button in focus
//     if (e.name == "escape") focus->Back();
//     ...
//   });
//
// A popup that comes over the button in focus takes the focus to its own first button, and gives
// it back when it goes. Which buttons count is found afresh each frame while navigating: active,
// usable, and the topmost thing at their centre (so everything under a popup's shade is out).
// Every change of focus is traced as {"event": "focus", "name": <the button's tap name>}.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Scene.h"

namespace quintaro {

class KeyboardFocus final : public Component {
 public:
  // Tab, Shift+Tab and the arrows move the focus (and begin navigating); Enter, Space and the
  // keypad's Enter press the button in focus. True when the key did one of these.
  bool OnKey(std::string_view key);

  // The tap names that "back" presses, the first reachable one: the refusal of a dialog, the
  // close button of the topmost popup...
  void SetBackTaps(std::vector<std::string> names) { backTaps_ = std::move(names); }
  // Presses the first reachable back button; false when there is none (at the top level).
  bool Back();
  bool CanGoBack();

  // Whether Tab (forward) or Shift+Tab would go past the last (first) button: a page lets the
  // browser take the keyboard elsewhere then. Leave() drops the focus, as a click does.
  bool AtEdge(bool forward);
  void Leave();

  Node* Focused() const { return focus_.Get(); }
  bool Navigating() const { return navigating_; }
  // The buttons focus can go to now, in reading order.
  std::vector<Node*> Focusable();
  // The ring's four white bands, when it shows (for tests).
  Node* Ring() const { return ring_.Get(); }

  void Update(float dt) override;

 private:
  bool Reachable(Node* n);
  bool Press(Node* n);
  void Move(int step);
  void SetFocus(Node* n);
  // Keeps the focus on a button that can be reached: after a popup came or went, after a press.
  void Follow();
  void ShowRing();
  void HideRing();

  Ref<Node> focus_;
  Vec2 lostAt_{};                 // where the button in focus was, for the next one in reading order
  std::vector<Ref<Node>> under_;  // buttons in focus when popups came over them, oldest first
  std::vector<std::string> backTaps_;
  Ref<Node> ring_;
  Rect ringAround_{};
  bool navigating_ = false;
  std::int64_t pointerPresses_ = -1;
};

}  // namespace quintaro
