// The counting credit display: a component on a label's node. SetNumber shows an amount at once;
// SetNumberWithAnimation counts up to a larger one in fixed steps (one counting step every 20
// fixed steps, that is every 0.1 s), with a tick handler per step and a completion handler at the
// end. It never reads game state: the controller gives it amounts and handlers.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/scene/Label.h"
#include "platform/scene/Scene.h"

namespace quintaro {

class Number : public Component {
 public:
  void Awake() override;

  void SetNumber(std::int64_t number);
  void SetNumberWithAnimation(std::int64_t number, std::function<void()> callback);
  void SetAudio(std::function<void()> sound) { _sound = std::move(sound); }
  // Called after every change of the shown text (the meter's dim digits follow its length).
  void SetOnShow(std::function<void()> onShow) { _onShow = std::move(onShow); }
  // A count under way jumps to its target at once: no more ticks, and the completion handler runs
  // as when the count reaches it. False when nothing is being counted.
  bool Complete();
  // Called when Complete makes that jump, with the target already shown (the trace records the
  // value the count ended on, as a tick would).
  void SetOnJump(std::function<void()> onJump) { _onJump = std::move(onJump); }

  std::int64_t Current() const { return _current; }
  std::int64_t Target() const { return _number; }

  void FixedUpdate(float dt) override;

  // The step size for a remaining difference d > 0 (never more than d).
  static std::int64_t StepFor(std::int64_t d);

  // The tick handler; the main screen assigns it directly.
  std::function<void()> _sound;

 private:
  void Show();

  std::int64_t _number = 0;
  std::int64_t _current = 0;
  int timer = 0;
  std::function<void()> _callback;
  std::function<void()> _onShow;
  std::function<void()> _onJump;
  Ref<Label> _text;
};

}  // namespace quintaro
