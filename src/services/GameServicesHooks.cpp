// FIXME: stand-ins for the boards of the game-services account, so the settings popup's buttons
// have something to call; the game-services wiring replaces this file with the real sign-in and
// board screens.
#include "app/Game.h"

namespace quintaro {

void Game::OnAchievement() {}

void Game::OnLeaderBoard() {}

}  // namespace quintaro
