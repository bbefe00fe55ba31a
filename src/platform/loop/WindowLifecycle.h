// When a desktop window counts as the game going to the background and coming back.
//
// Only a real minimise (or the window being closed) pauses, and only the restore of a minimised
// window resumes. Showing and hiding are not taken as either: making the renderer hides and shows
// the window once while the game starts (SHOWN, HIDDEN, SHOWN on X11), and a real minimise brings
// its own HIDDEN/SHOWN beside MINIMIZED/RESTORED anyway. Leaving a maximised or fullscreen state
// also reports a restore; it resumes nothing, as nothing was paused.
//
// Pure state over the window's own signals (the App translates SDL's events into them), so event
// sequences recorded on a desktop can be replayed in tests.
#pragma once

#include <optional>

namespace quintaro {

enum class WindowSignal {
  Shown,
  Hidden,
  Minimized,
  Maximized,
  Restored,
  Closed,      // the window's close button, or the app quitting
  Background,  // the system sends the whole app to the background (mobile-style platforms)
  Foreground,
};

class WindowLifecycle {
 public:
  // true: the game goes to the background now; false: it comes back; nothing: no change.
  std::optional<bool> Feed(WindowSignal signal);
  bool Paused() const { return paused_; }

 private:
  bool paused_ = false;
  bool closed_ = false;
};

}  // namespace quintaro
