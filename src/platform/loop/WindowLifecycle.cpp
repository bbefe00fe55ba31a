#include "platform/loop/WindowLifecycle.h"

namespace quintaro {

std::optional<bool> WindowLifecycle::Feed(WindowSignal signal) {
  if (closed_) return std::nullopt;  // nothing comes back from a closed window
  bool pause = paused_;
  switch (signal) {
    case WindowSignal::Minimized:
    case WindowSignal::Background: pause = true; break;
    case WindowSignal::Closed:
      closed_ = true;
      pause = true;
      break;
    case WindowSignal::Restored:
    case WindowSignal::Maximized:  // a minimised window may come back maximised
    case WindowSignal::Foreground: pause = false; break;
    case WindowSignal::Shown:
    case WindowSignal::Hidden: break;
  }
  if (pause == paused_) return std::nullopt;
  paused_ = pause;
  return pause;
}

}  // namespace quintaro
