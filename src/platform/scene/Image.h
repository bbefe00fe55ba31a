// Image element: a picture (or, without one, a plain rectangle in its colour) filling its node's
// rectangle, tinted by its colour. Catches the pointer unless told not to, so a full-screen image
// blocks everything below it (the popups' modal backdrop).
//
//   auto* n = Node::Create();
//   auto* img = n->AddComponent<Image>();
//   img->SetSprite("Images/popup_empty");
//   img->SetType(Image::Type::Sliced);
//   n->SetSize({540, 780});                 // or img->SetNativeSize()
//   img->SetColor({1, 1, 1, 0.5f});
#pragma once

#include <string_view>

#include "platform/scene/Scene.h"
#include "platform/scene/Sprite.h"

namespace quintaro {

class Image : public Component {
 public:
  // The element factory's numbering. Tiled and Filled draw as Simple (the game uses neither).
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

  // By resource path; a missing or corrupt picture leaves the image without one.
  void SetSprite(std::string_view path);
  void SetSprite(Sprite sprite) { sprite_ = std::move(sprite); }
  const Sprite& GetSprite() const { return sprite_; }
  // The node's size becomes the picture's size in pixels (one unit per pixel). No picture: unchanged.
  void SetNativeSize();

  void SetType(Type t) { type_ = t; }
  void SetType(int t) { type_ = (t >= 0 && t <= 3) ? static_cast<Type>(t) : Type::Simple; }
  Type GetType() const { return type_; }

  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }

  // The extra multiplier of a button's colour-tint transition; not part of GetColor().
  void SetTint(Color c) { tint_ = c; }
  Color Tint() const { return tint_; }
  // What is drawn: the button's swapped picture when set, otherwise the sprite.
  void SetOverrideSprite(Sprite s) { override_ = std::move(s); }
  const Sprite& DrawnSprite() const { return override_ ? override_ : sprite_; }

  void SetRaycastTarget(bool on) { raycast_ = on; }
  bool RaycastTarget() const { return raycast_; }
  bool CatchesPointer() const override { return raycast_ && IsEnabled(); }

 private:
  Sprite sprite_;
  Sprite override_;
  Type type_ = Type::Simple;
  Color color_ = Color::White();
  Color tint_ = Color::White();
  bool raycast_ = true;
};

// Clips the node's children to the node's rectangle (axis-aligned, in canvas space). Masks nest:
// a child of two masks is drawn only where both rectangles overlap, and the pointer cannot reach a
// clipped-away part either. The node's own image, if any, draws normally.
class Mask : public Component {};

}  // namespace quintaro
