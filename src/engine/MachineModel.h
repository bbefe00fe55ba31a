// The machine as data: the game's constants, the three reel strips, the payline table and the
// per-machine arrays that a spin fills and the rest of the engine reads.
//
// There is one machine with three reels and one payline, but the arrays keep their
// [machine][reel] / [machine][payline] shape so evaluation, settlement and the light effects are
// written once for any machine, reel and payline number. This header knows nothing of screens,
// sounds or storage; the reel components live with the controller, not here.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace quintaro {

inline constexpr int CREDITS = 300;        // a player with nothing stored starts with this
inline constexpr int HOURLY_REWARD = 50;   // the four-hour free reward
inline constexpr int DAILY_REWARD = 250;   // the daily free reward
inline constexpr int AD_REWARD = 30;       // a watched rewarded video
inline constexpr int MACHINE = 1;          // machines; the length of every per-machine array
inline constexpr int REEL_SIZE = 3;        // reels per machine, numbered 0..2 left to right
inline constexpr int PAYLINES = 1;         // paylines per machine
inline constexpr int MAXBET = 3;           // bets are 1..MAXBET credits
inline constexpr int MULTIPLE = 3;         // kept with the others; nothing depends on it

inline constexpr int WINDOW_ROWS = 3;      // row 0 below the payline, 1 on it, 2 above

// Symbol codes: 0 blank, 1 wild, 2/3/4 red/white/blue seven, 5x/6x/7x blue/white/red bar where
// x is the nudge mark (only looked at for codes >= 11).
inline constexpr int BLANK = 0;
inline constexpr int WILD = 1;

// Fixed strips, index 0..21. Code elsewhere must take the length from the strip (size()), never
// assume 22. Even indices hold symbols, odd ones blanks; the wild sits at index 0 of each strip,
// and index 21 is a blank, which is what keeps a nudged resting position inside 0..21.
inline constexpr std::array<std::array<int, 22>, REEL_SIZE> REEL = {{
    {1, 0, 3, 0, 51, 0, 2, 0, 60, 0, 4, 0, 63, 0, 50, 0, 3, 0, 72, 0, 4, 0},
    {1, 0, 4, 0, 71, 0, 50, 0, 2, 0, 62, 0, 4, 0, 70, 0, 3, 0, 53, 0, 2, 0},
    {1, 0, 60, 0, 4, 0, 73, 0, 3, 0, 50, 0, 2, 0, 61, 0, 52, 0, 3, 0, 70, 0},
}};

// For each payline, the window row it crosses on each reel: the one line is the middle row.
inline constexpr std::array<std::array<int, REEL_SIZE>, PAYLINES> paylines = {{{1, 1, 1}}};

// Strip length of reel r, as an int for index arithmetic.
constexpr int StripLength(int r) { return static_cast<int>(REEL[static_cast<std::size_t>(r)].size()); }

// The per-machine state arrays. Every element is a 32-bit signed integer. An empty inner vector
// of reel_item or win_position means "no window yet" / "no positions yet".
struct MachineModel {
  std::vector<std::vector<int>> reel_index;                 // [machine][reel] stop index before the nudge
  std::vector<std::vector<std::vector<int>>> reel_item;     // [machine][reel][row] the window
  std::vector<std::vector<int>> reel_adjust;                // [machine][reel] nudge offset +1, -1 or 0
  std::vector<std::vector<int>> win_type;                   // [machine][payline] 1..18, 100 = no win
  std::vector<std::vector<std::vector<int>>> win_position;  // [machine][payline][reel] row or -1
  std::vector<int> win_machine;                             // [machine] total win in credits
};

// The contents before the first spin: reel_index holds the restored positions (used only to lay
// the reels out; each spin draws fresh stops), no windows and no positions yet, everything else 0.
// The positions are taken as given: they are not read as windows until a spin has replaced them.
MachineModel MakeMachineModel(const std::array<int, REEL_SIZE>& restored_positions);

}  // namespace quintaro
