// The options page: the settings popup's second page, a panel of setting rows under the title
// "OPTIONS", with a back button at the panel's top right corner where the settings popup has its
// close button. Rows stack from the top in the order they are added, each a line of text over its
// control, in the look of the settings popup's own rows; the panel holds ROWS of them.
//
//   OptionsPage page(infoView, canvas, [this] { OnOptionsBack(); });
//   OptionsPage::Switch calm = page.AddSwitch("No flashing lights", "CALM LIGHTS", isCalm, [this] { ... });
//   OptionsPage::Stepper volume = page.AddStepper("Volume", "100%", down, up);
//   Node* history = page.AddAction("Your last spins", "HISTORY", [this] { ... });
//
// It only builds and shows: what a row means and what it stores is its owner's business.
#pragma once

#include <functional>
#include <string>

#include "platform/scene/Geometry.h"
#include "platform/scene/Scene.h"

namespace quintaro {

class Image;
class Label;

class OptionsPage {
 public:
  static constexpr int ROWS = 4;
  static constexpr Vec2 PANEL{540, 740};

  // Built hidden in `layer`, over whatever the layer already holds.
  OptionsPage(Node* layer, Vec2 canvas, std::function<void()> onBack);

  // A switch: a wide button reading "<name> ON" (green) or "<name> OFF" (grey).
  struct Switch {
    Node* button = nullptr;
    Image* image = nullptr;
    Label* label = nullptr;
    std::string name;
  };
  Switch AddSwitch(const std::string& line, const std::string& name, bool on, std::function<void()> onPress);
  static void ShowSwitch(const Switch& s, bool on);

  // A value between a "-" and a "+" button.
  struct Stepper {
    Node* down = nullptr;
    Node* up = nullptr;
    Label* value = nullptr;
  };
  Stepper AddStepper(const std::string& line, const std::string& value, std::function<void()> onDown,
                     std::function<void()> onUp);

  // A wide button that does something (opens another screen).
  Node* AddAction(const std::string& line, const std::string& caption, std::function<void()> onPress);

  Node* Root() const { return shade_; }
  Node* BackButton() const { return back_; }
  int Rows() const { return rows_; }
  void SetShown(bool shown);
  bool Shown() const;

 private:
  // The next free row: its line of text placed, the centre of its control returned.
  Vec2 NextRow(const std::string& line);

  Node* shade_ = nullptr;
  Node* panel_ = nullptr;
  Node* back_ = nullptr;
  int rows_ = 0;
};

}  // namespace quintaro
