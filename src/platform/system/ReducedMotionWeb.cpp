// The page's reduced-motion setting: the browser's prefers-reduced-motion media query.
#include <emscripten.h>

#include "platform/system/System.h"

namespace {

// 1 reduce, 0 no preference, -1 a browser that cannot say.
EM_JS(int, quintaro_prefers_reduced_motion, (), {
  if (typeof matchMedia !== "function") return -1;
  const q = matchMedia("(prefers-reduced-motion: reduce)");
  if (q.media === "not all") return -1;
  return q.matches ? 1 : 0;
});

}  // namespace

namespace quintaro {

std::optional<bool> SystemPrefersReducedMotion() {
  const int answer = quintaro_prefers_reduced_motion();
  if (answer < 0) return std::nullopt;
  return answer == 1;
}

}  // namespace quintaro
