// The transient popups on the main screen's layer: the rules of the nudge marks, the game's one
// two-button dialog, and the store review request made with it. Each call makes a new popup; its
// buttons destroy it. None of them plays a sound except through OnReview.
#include <string>

#include <fmt/format.h>

#include "game/Game.h"
#include "game/SecurePrefs.h"
#include "platform/loop/App.h"
#include "platform/scene/Button.h"
#include "platform/scene/Label.h"
#include "platform/scene/Trace.h"
#include "services/EngagementServices.h"
#include "ui/ElementFactory.h"
#include "ui/Palette.h"
#include "ui/Popup.h"

namespace quintaro {

namespace {

constexpr const char* APP_ID = "com.osterkin.pelkamo";
constexpr const char* REVIEW_URL_PREFIX = "market://details?id=";


}  // namespace

void Game::ShowRules() {
  const PopupFrame frame = CreatePopup(views.gameView, {canvas.W_WIDTH, canvas.W_HEIGHT}, {540, 780});
  Node* backdrop = frame.shade;
  Node* panel = frame.panel;
  Attach(CreateImage("Images/intro", {}, palette::WHITE), panel, {0, 370})->SetLocalScale(0.7f);
  Node* close = Attach(CreateButton("Images/bt_close", {},
                                    [this, popup = Ref<Node>(backdrop)] {
                                      Node* b = popup.Get();
                                      if (!b || b->IsDestroyed()) return;
                                      b->Destroy();
                                      TracePopup("rules", false);
                                    }),
                       panel, {260, 380});

  // One row per nudge mark: the red, white and blue bars carrying it, and what the mark does.
  struct Row {
    int mark;
    float y;
    const char* rule;
    float ruleY;
  };
  const Row rows[] = {
      {1, 210, "Moves to payline if appears over payline.", 120},
      {2, 0, "Moves to payline if appears under payline.", -90},
      {3, -210, "Moves to payline if appears under or over payline.", -305},
  };
  for (const Row& row : rows) {
    const int tens[] = {7, 6, 5};
    const float xs[] = {-150, 0, 150};
    for (int i = 0; i < 3; ++i)
      Attach(CreateImage(fmt::format("Images/item_{0}{1}", tens[i], row.mark), {}, palette::WHITE), panel, {xs[i], row.y})
          ->SetLocalScale(0.8f);
    Attach(CreateLabel(COMMON_FONT, row.rule, 30, TEXT_COLOR, Vec2{500, 200}, 4), panel, {0, row.ruleY});
  }

  RegisterTap("close", close);
  TracePopup("rules", true);
}

void Game::ShowConfirm(const std::string& title, const std::string& body, const std::string& ok, const std::string& cancel,
                       std::function<void(bool)> callback) {
  const PopupFrame frame = CreatePopup(views.gameView, {canvas.W_WIDTH, canvas.W_HEIGHT}, {540, 320});
  Node* backdrop = frame.shade;
  Node* panel = frame.panel;
  Attach(CreateLabel(COMMON_FONT, title, 40, TEXT_COLOR, Vec2{500, 200}, 4), panel, {0, 100})
      ->GetComponent<Label>()
      ->SetMaxLines(1);
  Attach(CreateLabel(COMMON_FONT, body, 30, TEXT_COLOR, Vec2{500, 200}, 4), panel, {0, 10});

  // The result action runs before the dialog goes; one answer per dialog.
  auto answer = [this, popup = Ref<Node>(backdrop), callback = std::move(callback)](bool accepted) {
    Node* b = popup.Get();
    if (!b || b->IsDestroyed()) return;
    if (callback) callback(accepted);
    b->Destroy();
    TracePopup("confirm", false);
  };
  RegisterTap("ok", AttachCaptionedButton(panel, {120, -100}, "Images/bt_green", {220, 60}, ok, [answer] { answer(true); }));
  RegisterTap("cancel",
              AttachCaptionedButton(panel, {-120, -100}, "Images/bt_gray", {220, 60}, cancel, [answer] { answer(false); }));
  TracePopup("confirm", true);
}

void Game::ShowReviewAlert(bool condition) {
  if (!condition) return;
  ShowConfirm("Review 'Quintaro'", "Are you enjoying 'Quintaro'? Please rate and review 'Quintaro'!", "REVIEW", "LATER",
              [this](bool accepted) {
                // "LATER" stores nothing, so the request can come again.
                if (!accepted) return;
                flags.isReview = true;
                host.prefs.SetString(prefkey::IS_REVIEW, "True");
                OnReview();
              });
}

void Game::OnReview() {
  PlaySound(sounds.buttonSound, 1, 0);
  const std::string link = std::string(REVIEW_URL_PREFIX) + APP_ID;
  // The link goes to the system of the services: a headless session's never hands anything to the
  // desktop, and without services nothing opens; the trace says what would have opened. Where the
  // desktop has no handler for the store's scheme, nothing happens.
  const bool opened = host.services && host.services->GetSystem().OpenLink(link);
  Trace("link").Str("url", link).Bool("opened", opened);
}

}  // namespace quintaro
