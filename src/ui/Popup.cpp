#include "ui/Popup.h"

#include "ui/ElementFactory.h"

namespace quintaro {

Node* CreateShade(Node* layer, Vec2 canvas, Color shade) { return Attach(CreateImage("", canvas, shade), layer, {0, 0}); }

PopupFrame CreatePopup(Node* layer, Vec2 canvas, Vec2 panelSize) {
  Node* shade = CreateShade(layer, canvas);
  return {shade, Attach(CreateImage("Images/popup_empty", panelSize, palette::WHITE), shade, {0, 0})};
}

}  // namespace quintaro
