#include "ui/Number.h"

#include "platform/system/NumberFormat.h"

namespace quintaro {

void Number::Awake() { _text = GetNode().GetComponent<Label>(); }

void Number::Show() {
  if (Label* t = _text.Get()) t->SetText(FormatAmount(_current));
  if (_onShow) _onShow();
}

bool Number::Complete() {
  if (_current >= _number) return false;
  _current = _number;
  Show();
  if (_onJump) _onJump();
  auto cb = std::move(_callback);
  _callback = nullptr;
  if (cb) cb();
  return true;
}

void Number::SetNumber(std::int64_t number) {
  _number = _current = number;
  Show();
}

void Number::SetNumberWithAnimation(std::int64_t number, std::function<void()> callback) {
  const std::int64_t before = _current;
  _number = number;
  if (number < before) {
    _current = number;
    Show();
    if (callback) callback();
    return;
  }
  // Equal: nothing is shown or called now; the handler waits for a later count to replace it.
  _callback = std::move(callback);
}

std::int64_t Number::StepFor(std::int64_t d) {
  std::int64_t step = d > 1000 ? 321 : d > 100 ? 31 : d >= 51 ? 3 : 1;
  return step > d ? d : step;
}

void Number::FixedUpdate(float) {
  timer = (timer + 1) % 20;
  if (timer != 0) return;
  if (_current >= _number) return;
  _current += StepFor(_number - _current);
  Show();
  if (_sound) _sound();
  if (_current == _number) {
    // Cleared before the call: the handler may start the next count.
    auto cb = std::move(_callback);
    _callback = nullptr;
    if (cb) cb();
  }
}

}  // namespace quintaro
