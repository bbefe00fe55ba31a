/*
 * Sends each message to stderr as one line, stamped with the game time when a scene is current,
 * and holds two small Logger helpers.
 */
#include "platform/DebugLog.h"

#include <cstdio>

#include "platform/Scene.h"

namespace quintaro {

// The view need not end in a zero byte, so its length is passed as the precision.
void DebugLog(std::string_view message) {
  if (Scene* s = Scene::Current())
    std::fprintf(stderr, "[quintaro %.3f] %.*s\n", s->GameTime(), static_cast<int>(message.size()), message.data());
  else
    std::fprintf(stderr, "[quintaro] %.*s\n", static_cast<int>(message.size()), message.data());
}

std::string Logger::NodeName(const Node* node) { return node ? node->Name() : std::string("null"); }

bool Logger::isDebugBuild() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

}  // namespace quintaro
