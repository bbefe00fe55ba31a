/*
 * Assembles popups as a small tree: the panel is a child of the shade, so hiding or destroying the
 * shade takes the panel and its contents along.
 */
#include "ui/Popup.h"

#include "ui/ElementFactory.h"
#include "ui/Resources.h"

namespace quintaro {

Node* CreateShade(Node* layer, Vec2 canvas, Color shade) { return Attach(CreateImage("", canvas, shade), layer, {0, 0}); }

PopupFrame CreatePopup(Node* layer, Vec2 canvas, Vec2 panelSize, Color shadeColor) {
  Node* shade = CreateShade(layer, canvas, shadeColor);
  return {shade, Attach(CreateImage("Images/popup_empty", panelSize, palette::WHITE), shade, {0, 0})};
}

Node* AttachCaptionedButton(Node* parent, Vec2 at, const std::string& sprite, Vec2 size, const std::string& caption,
                            std::function<void()> onClick) {
  Node* button = Attach(CreateButton(sprite, size, std::move(onClick)), parent, at);
  // The caption gets the button's own size, so its text is fitted to the picture behind it.
  Attach(CreateButtonCaption(res::COMMON_FONT, caption, 35, palette::WHITE, size, palette::BLACK), button, {0, 0});
  return button;
}

}  // namespace quintaro
