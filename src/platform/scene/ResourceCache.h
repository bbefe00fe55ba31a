// Resource lookup by the game's resource paths ("Images/bg", "Fonts/Rambla-Bold", "Sounds/stopSound"):
// a path is looked up under the runtime resource tree (the environment variable QUINTARO_ASSETS
// when set, else the installed tree beside the executable, else the build's tree: ChooseResourceRoot
// in platform/system/AssetFiles.h) with the usual extensions tried in turn. A path that already
// names an existing file (absolute, or with its extension) is used as it is, which is how tests
// use system fonts.
//
// Loaded pictures are kept for the life of the process, one per path, so every element showing a
// picture shares its pixels. Slice borders are wired per picture path: set them before or after
// the first load, they apply to the shared picture.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/scene/Sprite.h"

namespace quintaro {

class ResourceCache {
 public:
  static void SetRoot(std::string dir);
  static const std::string& Root();

  // The file for a resource path, trying each extension ("" for none); empty when nothing exists.
  static std::string Resolve(std::string_view path, std::initializer_list<std::string_view> exts);

  // Pictures: ".png", ".jpg", ".jpeg" tried in turn. Missing or corrupt: an empty Sprite (and, in
  // log builds, one log line per path).
  static Sprite LoadSprite(std::string_view path);
  static void SetSliceBorders(std::string_view path, SliceBorders borders);
  // Reads a slice table (the runtime tree's format, platform/system/AssetFiles.h: "NAME LEFT TOP RIGHT
  // BOTTOM" per line). Returns false and names the first bad line in `error` without applying
  // anything. The runtime tree's own "slices.txt" is read when the cache starts and on SetRoot.
  static bool LoadSliceBorders(const std::string& file, std::string* error);

  // Font files: ".ttf", ".otf". A font found is remembered by its path until SetRoot or Clear.
  static std::string ResolveFont(std::string_view path);

  // Forgets every cached picture, border and font file (tests).
  static void Clear();
};

}  // namespace quintaro
