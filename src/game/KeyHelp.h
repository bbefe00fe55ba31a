// The keys of the game, as the player reads them: the one list that the key list over the game
// (F1), `quintaro --help`, the manual page and the README show. Each entry names keys the game
// answers to; what each does is in the key handler of Game (game/Game.cpp) and, for focus, in
// platform/scene/KeyboardFocus.h. A test holds the three texts to this list.
#pragma once

#include <array>
#include <string_view>

namespace quintaro {

struct KeyHelp {
  std::string_view keys;    // "Tab, Shift+Tab"
  std::string_view action;  // what they do, in a few words
};

inline constexpr std::array<KeyHelp, 14> KEY_HELP{{
    {"Tab, Shift+Tab", "next or previous button"},
    {"Arrow keys", "next or previous button"},
    {"Enter, Space", "press the button in focus; with none, spin"},
    {"B", "bet one"},
    {"M", "bet max"},
    {"F", "free credits"},
    {"S", "settings"},
    {"P", "the pay table"},
    {"H", "the last ten spins and your figures"},
    {"-, +", "volume down or up (also = and the keypad's - and +)"},
    {"Esc", "refuse a dialog, close the popup on top or an ad that can be closed"},
    {"F1, ?", "this list of keys"},
    {"F11", "fullscreen on or off"},
    {"Ctrl+Q, Ctrl+W", "quit"},
}};

}  // namespace quintaro
