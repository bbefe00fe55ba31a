// The page's frame loop: the browser's animation frames drive App::Frame, so RunInPage sets the loop
// up and returns at once (whoever calls it keeps the app alive). App::Run, the desktop's loop, is not
// used in the page. Going to the background is the page
// being hidden: the pause handler runs at once, while the page can still save, and a copy of the
// store to IndexedDB starts after it.
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/loop/App.h"
#include "platform/loop/PageWeb.h"

namespace quintaro {

namespace {

App* g_app = nullptr;
double g_lastMs = 0;
bool g_firstShown = false;

void Tick() {
  const double now = emscripten_get_now();
  const auto elapsedNs = static_cast<std::int64_t>((now - g_lastMs) * 1e6);
  g_lastMs = now;
  g_app->Frame(elapsedNs);
  if (!g_firstShown) {
    g_firstShown = true;
    web::FirstFrameShown();
  }
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  const bool hidden = event->hidden != 0;
  if (g_app && g_app->Paused() != hidden) {
    g_app->NotifyPause(hidden);
    // Whatever the pause wrote is on its way to IndexedDB before the page may be frozen.
    if (hidden) web::SyncStoreNow();
  }
  if (!hidden) g_lastMs = emscripten_get_now();  // the hidden time is not one long frame
  return EM_FALSE;
}

}  // namespace

namespace web {

int RunInPage(App& app) {
  g_app = &app;
  g_lastMs = emscripten_get_now();
  app.Frame(0);  // the first frame: start-up before anything has taken time
  // Replaces SDL's own visibility handler, whose events would wait for the next animation frame,
  // which a hidden page never gets.
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
  emscripten_set_main_loop(&Tick, 0, EM_FALSE);  // 0: on the browser's animation frames
  return 0;
}

}  // namespace web
}  // namespace quintaro
