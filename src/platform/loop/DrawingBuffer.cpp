#include "platform/loop/SceneRenderer.h"

namespace quintaro {

// A desktop window's back buffer holds nothing certain once presented: the renderer keeps the frame.
bool DrawingBufferKept() { return false; }

}  // namespace quintaro
