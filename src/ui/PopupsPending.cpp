// FIXME: placeholders until the popups land (free credits, settings, rules); the popups branch
// deletes this file.
#include "app/Game.h"

namespace quintaro {

void Game::OnFreeCredits() {}
void Game::OnSetting() {}
void Game::ShowRules() {}

}  // namespace quintaro
