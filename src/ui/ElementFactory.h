// The element factory every screen is built with: each function returns a new node that is not
// attached to anything yet; the caller attaches it (keeping local values) and places it.
//
//   Node* box = CreateImage("Images/number_bg", {64, 56}, Color{1, 1, 1, 1});
//   box->SetParent(cabinet);
//   box->SetLocalPosition({215, -310});
//   Node* bet = CreateLabel(NUMBER_FONT, "3", 45, Color{1, 0, 0, 1}, Vec2{40, 100});
//   bet->SetParent(box);
//   bet->GetComponent<Label>()->SetOutline({0.5882353f, 0, 0, 1});
//   Node* spin = CreateButton("Images/bt_spin", {}, [this] { StartSpin(); }, "Images/bt_spin_on");
//
// Sizes of (0, 0) mean the picture's native size (and then the draw mode is not applied). A
// resource that is missing or broken leaves the element without it: an image draws a plain
// rectangle in its colour, a label draws nothing. The factories never set position, pivot or
// scale. Images and buttons catch the pointer; labels do not.
#pragma once

#include <functional>
#include <string>

#include "platform/scene/Button.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Scene.h"

namespace quintaro {

Node* CreateImage(const std::string& file, Vec2 size, Color color, int type = 1);
Node* CreateImage(const std::string& file, Vec2 size, int type = 1);

Node* CreateButton(const std::string& file, Vec2 size, std::function<void()> callback = {},
                   const std::string& pressed = "", const std::string& disabled = "");

// Best fit on, shrinking from font_size (when >= 1) down to the default smallest size.
Node* CreateLabel(const std::string& font, const std::string& label, int font_size, Color color, Vec2 label_size,
                  int anchor = 4, float line_space = 1.0f);
// The same in the default label rectangle, with best fit as asked (always on when font_size <= 0).
Node* CreateLabel(const std::string& font, const std::string& label, int font_size, Color color,
                  bool bestFit = true, int anchor = 4, float line_space = 1.0f);

// The caption of a button of `buttonSize`: one line, kept clear of the picture's rounded ends
// (it is drawn smaller rather than wrapped or run onto them), outlined.
inline constexpr float CAPTION_INSET = 22;  // the rounded end of the button pictures, in design units
Node* CreateButtonCaption(const std::string& font, const std::string& text, int font_size, Color color,
                          Vec2 buttonSize, Color outline);

// The greyed look of a button that does nothing at the moment. The button keeps taking its taps
// (a tap may still answer, as the video button's notice does); only its picture is dimmed
// (palette::DISABLED_LOOK).
void SetDisabledLook(Node* button, bool disabled);
bool LooksDisabled(const Node* button);

// The screens' usual pattern in one call: attach keeping local values, then place.
inline Node* Attach(Node* child, Node* parent, Vec2 position) {
  child->SetParent(parent);
  child->SetLocalPosition(position);
  return child;
}

}  // namespace quintaro
