// The main screen's notice while the player's progress cannot be saved: a store that opened
// read-only, a commit that failed, a data directory that cannot be used. The game goes on in
// memory meanwhile; the store writes every unsaved change again at its next write, and when
// that works the notice goes.
#include <string>

#include "game/Game.h"
#include "game/SecurePrefs.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Trace.h"
#include "platform/store/KeyValueStore.h"
#include "ui/ElementFactory.h"
#include "ui/Palette.h"

namespace quintaro {

namespace {
}  // namespace

void Game::InitStoreNotice() {
  // Over the cabinet's slogan band, under the title: it hides nothing the player plays with. The
  // band is 370 above the cabinet's centre, which stands CabinetLift() above the screen's.
  Node* strip =
      Attach(CreateImage("", {canvas.W_WIDTH, 40}, palette::NOTICE_BACK), views.gameView, {0, 370 + CabinetLift()});
  strip->SetName("StoreNotice");
  Node* text =
      Attach(CreateLabel(COMMON_FONT, "Progress cannot be saved right now", 26, Color::White(), Vec2{600, 38}, 4),
             strip, {0, 0});
  // Taps go through to the rules button beneath.
  strip->GetComponent<Image>()->SetRaycastTarget(false);
  text->GetComponent<Label>()->SetRaycastTarget(false);
  storeHealth.notice = strip;
  strip->SetActive(false);
  storeHealth.watch = host.prefs.Store().Watch([this] { OnStoreProblem(); });
  OnStoreProblem();  // a store may open unable to save
}

void Game::OnStoreProblem() {
  const std::string problem = host.prefs.Store().Problem();
  if (problem == storeHealth.problem) return;
  storeHealth.problem = problem;
  if (problem.empty()) Trace("store_saved");
  else Trace("store_error").Str("reason", problem);
  if (storeHealth.notice) storeHealth.notice->SetActive(!problem.empty());
}

}  // namespace quintaro
