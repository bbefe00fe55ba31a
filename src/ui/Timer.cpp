/*
 * Counts down to a UTC moment in a label and calls a handler when it comes. SetTimer stores the
 * settings and shows the first text; Update then redraws the label as the clock enters a new
 * second, and at the end empties it and calls the handler. A target already past finishes inside
 * SetTimer and leaves the label's text alone.
 */
#include "ui/Timer.h"

#include "platform/system/Calendar.h"

namespace quintaro {

void Timer::Show(Ticks remaining) {
  if (Label* t = _text.Get()) t->SetText(_prefix + FormatTimeSpan(remaining, _format));
}

void Timer::SetTimer(UtcTime target, Label* text, std::function<void()> callback, std::string prefix,
                     std::string format) {
  _target = target;
  _text = text;
  _callback = std::move(callback);
  _prefix = std::move(prefix);
  _format = std::move(format);
  const UtcTime now = GetScene().GetClock().UtcNow();
  if ((target - now).count() <= 0) {
    _status = FINISHED;
    if (_callback) _callback();
    return;
  }
  _ticks = now.time_since_epoch().count();
  _status = RUNNING;
  Show(target - now);
}

void Timer::Reset(UtcTime target) {
  if (_status == NEVER_SET) return;
  SetTimer(target, _text.Get(), _callback, _prefix, _format);
}

void Timer::Update(float) {
  // Covers both never set and finished, so the handler runs at most once per SetTimer.
  if (_status <= 0) return;
  // Clock ticks in a second: going from 19'999'999 to 20'000'000 is one tick, but a new whole
  // second.
  constexpr std::int64_t TPS = 10'000'000;
  const UtcTime now = GetScene().GetClock().UtcNow();
  // Still the same whole second as the last refresh (or the clock went back): nothing to do.
  if (_ticks / TPS >= now.time_since_epoch().count() / TPS) return;
  const UtcTime again = GetScene().GetClock().UtcNow();
  _ticks = again.time_since_epoch().count();
  const Ticks remaining = _target - again;
  if (remaining.count() <= 0) {
    if (Label* t = _text.Get()) t->SetText("");
    _status = FINISHED;
    if (_callback) _callback();
    return;
  }
  Show(remaining);
}

}  // namespace quintaro
