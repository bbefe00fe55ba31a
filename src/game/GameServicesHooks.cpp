// The settings popup's achievements and leaderboard buttons. Signed in, the board shows at once;
// signed out, the account's sign-in prompt comes first and the board follows only when the player
// accepts it. Nothing is remembered: every press asks the account again.
#include "game/Game.h"
#include "game/GameEngagement.h"
#include "services/GameServiceFlow.h"
#include "services/GameServiceIds.h"

namespace quintaro {

void Game::OnAchievement() {
  PlaySound(sounds.buttonSound, 1, 0);
  if (!engagement) return;
  ShowBoard(engagement->services.Games(), BoardScreen::Achievements, GameServiceIds::leaderboard_total_wins,
            engagement->trace);
}

void Game::OnLeaderBoard() {
  PlaySound(sounds.buttonSound, 1, 0);
  if (!engagement) return;
  ShowBoard(engagement->services.Games(), BoardScreen::Leaderboard, GameServiceIds::leaderboard_total_wins,
            engagement->trace);
}

}  // namespace quintaro
