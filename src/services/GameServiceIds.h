// The twelve ids that name the game's leaderboard and achievements on the game-services platform.
// They are build settings (issued per release), so they are read from the build, never written here.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quintaro {

struct GameServiceIds {
  static const std::string_view leaderboard_total_wins;
  static const std::string_view achievement_triple_wild;
  static const std::string_view achievement_red_white_blue_7;
  static const std::string_view achievement_triple_red_7;
  static const std::string_view achievement_triple_white_7;
  static const std::string_view achievement_triple_blue_7;
  static const std::string_view achievement_triple_7;
  static const std::string_view achievement_red_white_blue_bar;
  static const std::string_view achievement_triple_blue_bar;
  static const std::string_view achievement_triple_white_bar;
  static const std::string_view achievement_red_white_blue;
  static const std::string_view achievement_triple_red_bar;

  // The eleven achievements in win-type order: element t - 1 belongs to win type t. What the
  // controller copies into `achievementID` when it is constructed.
  static std::array<std::string_view, 11> Achievements();
};

}  // namespace quintaro
