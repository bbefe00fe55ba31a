/*
 * Builds detached UI nodes by adding an image, button or label component and setting it up from
 * the arguments. The two image overloads meet in one body, both label overloads go through
 * MakeLabel, and button captions build on the sized label. The disabled look keeps no state of its
 * own: it lives in the button image's colour, where LooksDisabled reads it back.
 */
#include "ui/ElementFactory.h"

#include "ui/Palette.h"

namespace quintaro {

Node* CreateImage(const std::string& file, Vec2 size, Color color, int type) {
  Node* n = Node::Create();
  auto* img = n->AddComponent<Image>();
  if (!file.empty()) img->SetSprite(file);
  if (size.IsNearZero()) {
    img->SetNativeSize();
  } else {
    n->SetSize(size);
    img->SetType(type);
  }
  img->SetColor(color);
  return n;
}

Node* CreateImage(const std::string& file, Vec2 size, int type) { return CreateImage(file, size, Color::White(), type); }

Node* CreateButton(const std::string& file, Vec2 size, std::function<void()> callback, const std::string& pressed,
                   const std::string& disabled) {
  Node* n = Node::Create();
  auto* img = n->AddComponent<Image>();
  if (!file.empty())
    img->SetSprite(file);
  else
    img->SetColor(Color::Clear());  // invisible, still catches the pointer
  if (size.IsNearZero()) {
    img->SetNativeSize();
  } else {
    n->SetSize(size);
    img->SetType(Image::Type::Sliced);
  }
  auto* button = n->AddComponent<Button>();
  button->SetTargetGraphic(img);
  if (callback) button->AddClickHandler(std::move(callback));
  // Sprite swapping is turned on only when a state picture was given; otherwise the button keeps
  // its default transition.
  if (!pressed.empty() || !disabled.empty()) {
    if (!pressed.empty()) button->SetPressedSprite(Sprite::Load(pressed));
    if (!disabled.empty()) button->SetDisabledSprite(Sprite::Load(disabled));
    button->SetTransition(Button::Transition::SpriteSwap);
  }
  return n;
}

namespace {
Node* MakeLabel(const std::string& font, const std::string& label, int font_size, Color color, bool bestFit,
                int anchor, float line_space) {
  Node* n = Node::Create();
  auto* t = n->AddComponent<Label>();
  t->SetFont(font);
  t->SetText(label);
  // A size below 1 leaves both the font size and the best-fit limit at the label's defaults.
  if (font_size >= 1) {
    t->SetFontSize(font_size);
    t->SetBestFitMaxSize(font_size);
  }
  t->SetBestFit(bestFit);
  t->SetColor(color);
  t->SetAlignment(anchor);
  t->SetLineSpacing(line_space);
  t->SetRaycastTarget(false);
  return n;
}
}  // namespace

Node* CreateLabel(const std::string& font, const std::string& label, int font_size, Color color, Vec2 label_size,
                  int anchor, float line_space) {
  Node* n = MakeLabel(font, label, font_size, color, true, anchor, line_space);
  n->SetSize(label_size);
  return n;
}

Node* CreateLabel(const std::string& font, const std::string& label, int font_size, Color color, bool bestFit,
                  int anchor, float line_space) {
  return MakeLabel(font, label, font_size, color, font_size >= 1 ? bestFit : true, anchor, line_space);
}

Node* CreateButtonCaption(const std::string& font, const std::string& text, int font_size, Color color,
                          Vec2 buttonSize, Color outline) {
  // The Vec2 overload turns best fit on, which lets the single line shrink to the inset width: a
  // 270 x 80 button gets a 226 x 76 label.
  Node* n = CreateLabel(font, text, font_size, color, Vec2{buttonSize.x - 2 * CAPTION_INSET, buttonSize.y - 4});
  auto* label = n->GetComponent<Label>();
  label->SetMaxLines(1);
  label->SetOutline(outline);
  return n;
}

void SetDisabledLook(Node* button, bool disabled) {
  if (!button) return;
  // Both branches overwrite the image's colour, so a tint set earlier is not brought back on
  // enabling.
  if (auto* img = button->GetComponent<Image>()) img->SetColor(disabled ? palette::DISABLED_LOOK : Color::White());
}

bool LooksDisabled(const Node* button) {
  const auto* img = button ? button->GetComponent<Image>() : nullptr;
  // The colour must equal the palette's exactly; a null button or one without an image counts as
  // not disabled.
  return img && img->GetColor() == palette::DISABLED_LOOK;
}


}  // namespace quintaro
