// The page's reduced-motion setting (the browser's prefers-reduced-motion media query), and what
// the page says to a screen reader: the text of its live region (web/index.html, web/page.js).
#include <emscripten.h>

#include <string>

#include "platform/system/System.h"

namespace {

// 1 reduce, 0 no preference, -1 a browser that cannot say.
EM_JS(int, quintaro_prefers_reduced_motion, (), {
  if (typeof matchMedia !== "function") return -1;
  const q = matchMedia("(prefers-reduced-motion: reduce)");
  if (q.media === "not all") return -1;
  return q.matches ? 1 : 0;
});

EM_JS(void, quintaro_announce, (const char* text), { Module.quintaroAnnounce(UTF8ToString(text)); });

}  // namespace

namespace quintaro {

std::optional<bool> SystemPrefersReducedMotion() {
  const int answer = quintaro_prefers_reduced_motion();
  if (answer < 0) return std::nullopt;
  return answer == 1;
}

void SystemAnnounce(std::string_view text) { quintaro_announce(std::string(text).c_str()); }

}  // namespace quintaro
