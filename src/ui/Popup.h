// The scaffold every popup and dialog is built on: a shade over the whole canvas that takes every
// touch (so nothing under it can be used), the framed panel at its centre, and buttons with a
// white, outlined caption. The caller attaches what the popup shows to the panel.
#pragma once

#include <functional>
#include <string>

#include "platform/Geometry.h"
#include "platform/Label.h"
#include "platform/Scene.h"
#include "ui/Palette.h"

namespace quintaro {

// A shade of the canvas' size, attached to `layer` at its centre.
Node* CreateShade(Node* layer, Vec2 canvas, Color shade = palette::POPUP_SHADE);

struct PopupFrame {
  Node* shade;  // destroying it closes the popup
  Node* panel;
};
// The shade and the panel picture of `panelSize` on it.
PopupFrame CreatePopup(Node* layer, Vec2 canvas, Vec2 panelSize);

struct CaptionedButton {
  Node* node;
  Label* caption;
};
// A button of `size` with its caption over the middle, not attached yet.
CaptionedButton CreateCaptionedButton(const std::string& sprite, Vec2 size, const std::string& caption, int fontSize,
                                      Vec2 captionSize, std::function<void()> onClick = {});

}  // namespace quintaro
