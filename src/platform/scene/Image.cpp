/*
 * Turns a resource path into the element's picture through ResourceCache, and sizes the node from
 * that picture.
 */
#include "platform/scene/Image.h"

#include "platform/scene/ResourceCache.h"

namespace quintaro {

void Image::SetSprite(std::string_view path) { sprite_ = ResourceCache::LoadSprite(path); }

void Image::SetNativeSize() {
  if (sprite_) GetNode().SetSize({static_cast<float>(sprite_.Width()), static_cast<float>(sprite_.Height())});
}

}  // namespace quintaro
