/*
 * Builds a panel of setting rows from the top down and hands back the nodes its owner needs to
 * update them later. Each adder claims one row through a shared counter, so the order of calls is
 * the order on screen and a row is not given back. Press handlers go straight to the buttons: a
 * press redraws nothing here, so the owner has to show the new state itself.
 */
#include "ui/OptionsPage.h"

#include <cassert>

#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "ui/ElementFactory.h"
#include "ui/Palette.h"
#include "ui/Popup.h"
#include "ui/Resources.h"

namespace quintaro {

namespace {

constexpr const char* ON_SPRITE = "Images/bt_green";
constexpr const char* OFF_SPRITE = "Images/bt_gray";
constexpr Vec2 WIDE_BUTTON{316, 60};
constexpr Vec2 STEP_BUTTON{90, 60};
constexpr float TITLE_Y = 300;
constexpr float FIRST_LINE_Y = 210;
// Lines land at y 210, 65, -80 and -225, their controls 68 lower. The last control is centred at
// -293, so a button 60 high ends at -323, above the panel's lower edge at -370.
constexpr float ROW_PITCH = 145;
constexpr float CONTROL_BELOW_LINE = 68;

}  // namespace

OptionsPage::OptionsPage(Node* layer, Vec2 canvas, std::function<void()> onBack) {
  const PopupFrame frame = CreatePopup(layer, canvas, PANEL);
  shade_ = frame.shade;
  panel_ = frame.panel;
  Attach(CreateLabel(res::COMMON_FONT, "OPTIONS", 40, palette::TEXT, Vec2{420, 60}, 4), panel_, {0, TITLE_Y})
      ->GetComponent<Label>()
      ->SetMaxLines(1);
  // Where the settings popup has its close button: the way back to it.
  back_ = Attach(CreateButton("Images/bt_close", {}, std::move(onBack)), shade_, {PANEL.x / 2, PANEL.y / 2});
  // The panel and the back button both hang under the shade, so this one call hides the whole
  // page.
  shade_->SetActive(false);
}

Vec2 OptionsPage::NextRow(const std::string& line) {
  // A fifth line would fall at y -370, right on the panel's lower edge, with its control outside.
  assert(rows_ < ROWS && "the options panel has room for ROWS rows");
  const float y = FIRST_LINE_Y - ROW_PITCH * static_cast<float>(rows_++);
  Attach(CreateLabel(res::COMMON_FONT, line, 30, palette::TEXT, Vec2{500, 60}, 4), panel_, {0, y})
      ->GetComponent<Label>()
      ->SetMaxLines(1);
  return {0, y - CONTROL_BELOW_LINE};
}

OptionsPage::Switch OptionsPage::AddSwitch(const std::string& line, const std::string& name, bool on,
                                           std::function<void()> onPress) {
  Switch s;
  s.name = name;
  s.button = Attach(CreateButton(on ? ON_SPRITE : OFF_SPRITE, WIDE_BUTTON, std::move(onPress)), panel_, NextRow(line));
  s.image = s.button->GetComponent<Image>();
  s.label = Attach(CreateButtonCaption(res::COMMON_FONT, "", 35, palette::WHITE, WIDE_BUTTON, palette::BLACK), s.button,
                   {0, 0})
                ->GetComponent<Label>();
  // Fills in the caption, created empty above, so the wording and colours are decided in one
  // place.
  ShowSwitch(s, on);
  return s;
}

// Changes the look only; the switch keeps no on/off state, so the caller passes it each time.
void OptionsPage::ShowSwitch(const Switch& s, bool on) {
  s.image->SetSprite(on ? ON_SPRITE : OFF_SPRITE);
  s.label->SetText(s.name + (on ? " ON" : " OFF"));
  s.label->SetColor(on ? palette::WHITE : palette::SOUND_OFF_TEXT);
}

OptionsPage::Stepper OptionsPage::AddStepper(const std::string& line, const std::string& value,
                                             std::function<void()> onDown, std::function<void()> onUp) {
  // Taken once and shared by both buttons and the plate, since every NextRow call uses up a row.
  const Vec2 at = NextRow(line);
  Stepper s;
  auto stepButton = [this, at](float x, const char* sign, std::function<void()> onPress) {
    Node* b = Attach(CreateButton("Images/bt_blue", STEP_BUTTON, std::move(onPress)), panel_, {x, at.y});
    Attach(CreateButtonCaption(res::COMMON_FONT, sign, 50, palette::WHITE, STEP_BUTTON, palette::BLACK), b, {0, 2});
    return b;
  };
  s.down = stepButton(at.x - 150, "-", std::move(onDown));
  s.up = stepButton(at.x + 150, "+", std::move(onUp));
  Node* plate = Attach(CreateImage("Images/number_bg", {160, 56}, palette::WHITE), panel_, at);
  s.value = Attach(CreateLabel(res::COMMON_FONT, value, 35, palette::WHITE, Vec2{150, 56}, 4), plate, {0, 0})
                ->GetComponent<Label>();
  s.value->SetMaxLines(1);
  return s;
}

Node* OptionsPage::AddAction(const std::string& line, const std::string& caption, std::function<void()> onPress) {
  return AttachCaptionedButton(panel_, NextRow(line), "Images/bt_blue", WIDE_BUTTON, caption, std::move(onPress));
}

void OptionsPage::SetShown(bool shown) { shade_->SetActive(shown); }

bool OptionsPage::Shown() const { return shade_->ActiveSelf(); }

}  // namespace quintaro
