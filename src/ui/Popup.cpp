#include "ui/Popup.h"

#include "ui/ElementFactory.h"
#include "ui/Resources.h"

namespace quintaro {

Node* CreateShade(Node* layer, Vec2 canvas, Color shade) { return Attach(CreateImage("", canvas, shade), layer, {0, 0}); }

PopupFrame CreatePopup(Node* layer, Vec2 canvas, Vec2 panelSize) {
  Node* shade = CreateShade(layer, canvas);
  return {shade, Attach(CreateImage("Images/popup_empty", panelSize, palette::WHITE), shade, {0, 0})};
}

CaptionedButton CreateCaptionedButton(const std::string& sprite, Vec2 size, const std::string& caption, int fontSize,
                                      Vec2 captionSize, std::function<void()> onClick) {
  Node* button = CreateButton(sprite, size, std::move(onClick));
  Node* text = Attach(CreateLabel(res::COMMON_FONT, caption, fontSize, palette::WHITE, captionSize, 4), button, {0, 0});
  auto* label = text->GetComponent<Label>();
  label->SetOutline(palette::BLACK);
  return {button, label};
}

}  // namespace quintaro
