#include <emscripten.h>

#include "platform/loop/SceneRenderer.h"

namespace {

// web/page.js asks for a canvas that keeps its picture (preserveDrawingBuffer) and notes whether
// the browser granted it.
EM_JS(int, quintaro_drawing_buffer_kept, (), { return Module.quintaroDrawingBufferKept === true ? 1 : 0; });

}  // namespace

namespace quintaro {

bool DrawingBufferKept() { return quintaro_drawing_buffer_kept() != 0; }

}  // namespace quintaro
