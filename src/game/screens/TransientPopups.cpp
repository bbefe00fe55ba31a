// The two shapes of popup the pay table, the recall and the game's notices are made in. Both are
// made anew on every call, over the main screen, and destroyed by their one button, like the rules.
#include <algorithm>
#include <string>

#include "game/Game.h"
#include "platform/scene/Label.h"
#include "ui/ElementFactory.h"
#include "ui/Palette.h"
#include "ui/Popup.h"

namespace quintaro {

// The button that had the name "close" before a popup took it gets it back when the popup goes
// (the settings popup's, when the recall was opened from the options page).
void Game::CloseTransient(Node* shade, const char* name, const Ref<Node>& closeBefore) {
  if (!shade || shade->IsDestroyed()) return;
  shade->Destroy();
  if (Node* before = closeBefore.Get(); before && !before->IsDestroyed()) RegisterTap("close", before);
  TracePopup(name, false);
}

Node* Game::CreateFittedPopup(Node* layer, Vec2 panelSize, float inset, const char* name) {
  constexpr float MARGIN = 20;  // kept clear around the panel
  const PopupFrame frame = CreatePopup(layer, {canvas.W_WIDTH, canvas.W_HEIGHT}, panelSize);
  Node* panel = frame.panel;
  panel->SetLocalPosition({0, canvas.BANNER_COVER / 2});
  const float room = std::min((canvas.W_WIDTH - MARGIN) / panelSize.x,
                              (canvas.W_HEIGHT - canvas.BANNER_COVER - MARGIN) / panelSize.y);
  panel->SetLocalScale(std::min(1.0f, room));
  // Inside the frame's corner, so that nothing of the popup reaches beyond its panel.
  Node* close = Attach(CreateButton("Images/bt_close", {},
                                    [this, name, popup = Ref<Node>(frame.shade),
                                     before = Ref<Node>(GetScene().Taps().Find("close"))] {
                                      CloseTransient(popup.Get(), name, before);
                                    }),
                       panel, {panelSize.x / 2 - inset - 20, panelSize.y / 2 - inset - 20});
  RegisterTap("close", close);
  TracePopup(name, true);
  return panel;
}

void Game::ShowNotice(const std::string& title, const std::string& body, const char* name) {
  const PopupFrame frame = CreatePopup(views.gameView, {canvas.W_WIDTH, canvas.W_HEIGHT}, {540, 360});
  Attach(CreateLabel(COMMON_FONT, title, 40, TEXT_COLOR, Vec2{500, 80}, 4), frame.panel, {0, 120})
      ->GetComponent<Label>()
      ->SetMaxLines(1);
  Attach(CreateLabel(COMMON_FONT, body, 30, TEXT_COLOR, Vec2{500, 170}, 4), frame.panel, {0, 10});
  Node* ok = AttachCaptionedButton(frame.panel, {0, -120}, "Images/bt_green", {220, 60}, "OK",
                                   [this, name, popup = Ref<Node>(frame.shade),
                                    before = Ref<Node>(GetScene().Taps().Find("close"))] {
                                     CloseTransient(popup.Get(), name, before);
                                   });
  RegisterTap("close", ok);
  TracePopup(name, true);
}

}  // namespace quintaro
