/*
 * Fills the id constants once, during static start-up, from the build settings, with Ach picking
 * one achievement by position. The positions follow win-type order, so the settings array must
 * keep that order too: win type 6 is Ach(5).
 */
#include "services/GameServiceIds.h"

#include "platform/system/BuildSettings.h"

namespace quintaro {

namespace {
// The index is not range-checked and must be 0 to 10. The view owns no characters, so the
// settings' text has to live as long as the constants do.
std::string_view Ach(std::size_t i) { return settings::AchievementIds()[i]; }
}  // namespace

const std::string_view GameServiceIds::leaderboard_total_wins = settings::LeaderboardId();
const std::string_view GameServiceIds::achievement_triple_wild = Ach(0);
const std::string_view GameServiceIds::achievement_red_white_blue_7 = Ach(1);
const std::string_view GameServiceIds::achievement_triple_red_7 = Ach(2);
const std::string_view GameServiceIds::achievement_triple_white_7 = Ach(3);
const std::string_view GameServiceIds::achievement_triple_blue_7 = Ach(4);
const std::string_view GameServiceIds::achievement_triple_7 = Ach(5);
const std::string_view GameServiceIds::achievement_red_white_blue_bar = Ach(6);
const std::string_view GameServiceIds::achievement_triple_blue_bar = Ach(7);
const std::string_view GameServiceIds::achievement_triple_white_bar = Ach(8);
const std::string_view GameServiceIds::achievement_red_white_blue = Ach(9);
const std::string_view GameServiceIds::achievement_triple_red_bar = Ach(10);

// Read from the settings rather than the members above, so it is right even during static start-up.
std::array<std::string_view, 11> GameServiceIds::Achievements() { return settings::AchievementIds(); }

}  // namespace quintaro
