// The scaffold every popup and dialog is built on: a shade over the whole canvas that takes every
// touch (so nothing under it can be used) and the framed panel at its centre. The caller attaches
// what the popup shows to the panel; buttons take their captions from CreateButtonCaption.
#pragma once

#include <functional>
#include <string>

#include "platform/scene/Geometry.h"
#include "platform/scene/Scene.h"
#include "ui/Palette.h"

namespace quintaro {

// A shade of the canvas' size, attached to `layer` at its centre.
Node* CreateShade(Node* layer, Vec2 canvas, Color shade = palette::POPUP_SHADE);

struct PopupFrame {
  Node* shade;  // destroying it closes the popup
  Node* panel;
};
// The shade and the panel picture of `panelSize` on it.
PopupFrame CreatePopup(Node* layer, Vec2 canvas, Vec2 panelSize, Color shade = palette::POPUP_SHADE);

// A button of `size` with its white, outlined caption, attached to `parent` at `at`.
Node* AttachCaptionedButton(Node* parent, Vec2 at, const std::string& sprite, Vec2 size, const std::string& caption,
                            std::function<void()> onClick);

}  // namespace quintaro
