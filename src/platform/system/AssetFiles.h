// Where a resource named by path ("Images/bt_spin", "Fonts/Rambla-Bold", "Sounds/stopSound", "icon_0")
// lives in the runtime tree, and the 9-slice border table stored beside the pictures. Paths carry no
// extension: each kind of resource has a short list of extensions tried in order, so a picture can be
// replaced by a file of another format without touching the code that names it.
//
// Pure file-system code: nothing is decoded here, that is the drawing and audio layers' business.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quintaro {

enum class ResourceKind { Image, Font, Sound };

// "Fonts/..." is a font, "Sounds/..." a sound, anything else ("Images/...", the notification icons) a picture.
ResourceKind ResourceKindOf(std::string_view path);

// Images: .png, .jpg. Fonts: .ttf, .otf. Sounds: .wav, .ogg.
std::span<const std::string_view> ResourceExtensions(ResourceKind kind);

// The first regular file root/(path + extension) in extension order, or nothing.
std::optional<std::filesystem::path> FindResourceFile(const std::filesystem::path& root, std::string_view path);

// Where the runtime tree is: `fromEnv` (QUINTARO_ASSETS) when set and not empty; else `installed`, the tree an
// install puts beside the executable, when that directory exists; else the build's own tree (development)
// when that exists; else `installed` again, so an installed game missing its tree names that one.
std::filesystem::path ChooseResourceRoot(const std::optional<std::string>& fromEnv,
                                         const std::filesystem::path& installed,
                                         const std::filesystem::path& buildTree);

// The first of `paths` that is neither a resource (FindResourceFile) nor a plain file under root ("slices.txt");
// nothing when the tree holds them all.
std::optional<std::string> FirstMissingResource(const std::filesystem::path& root,
                                                std::span<const std::string> paths);

// Pixels of a sliced picture that keep their size when it is stretched: the corners stay as they are,
// the edges stretch along their length, the middle both ways.
struct SliceBorder {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const SliceBorder&) const = default;
};

using SliceTable = std::map<std::string, SliceBorder, std::less<>>;

// The slice table's text: one picture a line, "NAME LEFT TOP RIGHT BOTTOM" (resource path, then four
// non-negative whole numbers of pixels), separated by blanks; '#' lines and blank lines are ignored.
// A malformed or repeated line rejects the whole table, with "line N: why" in *error.
std::optional<SliceTable> ParseSliceTable(std::string_view text, std::string* error = nullptr);
std::optional<SliceTable> LoadSliceTable(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace quintaro
