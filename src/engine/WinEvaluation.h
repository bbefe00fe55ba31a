// Turning stop indices into a result: each reel's window and nudge, then the ordered pay table.
//
// GetItem and GetWin work on the model's arrays exactly as the controller's operations of the
// same name do; they draw no random numbers and touch nothing outside the model. The pay table
// itself is EvaluateLine, a pure function of three payline symbols and the bet, shared with the
// PAR sheet so the sheet and the game can never disagree.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string_view>

#include "engine/MachineModel.h"
#include "engine/Saturating.h"

namespace quintaro {

inline constexpr int NO_WIN = 100;

// Every win type in table order of its number: 1..18, then 100.
inline constexpr int WIN_TYPE_COUNT = 19;
inline constexpr std::array<int, WIN_TYPE_COUNT> WIN_TYPES = {1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                                              11, 12, 13, 14, 15, 16, 17, 18, NO_WIN};

// Index of a win type in WIN_TYPES (1..18 -> 0..17, 100 -> 18); -1 for anything else.
constexpr int WinTypeSlot(int type) {
  // Sums of flags rather than choices: compilers turn a choice into a branch, and a random spin's
  // type is a coin toss to the predictor.
  const int listed = static_cast<unsigned>(type - 1) < 18u;
  const int none = type == NO_WIN;
  return listed * (type - 1) + none * (WIN_TYPE_COUNT - 1) - (1 - listed - none);
}

// The pay table's label for a type ("triple wild", ..., "no win"); "" for an unknown type.
std::string_view WinTypeLabel(int type);

// Credits a type pays at a bet of 1..3 (the two top wins are not linear at bet 3); 0 for no win
// or an unknown type.
int WinAmount(int type, int bet);

struct LineResult {
  int type = NO_WIN;
  int win = 0;
  std::array<int, REEL_SIZE> positions{-1, -1, -1};  // window row taking part, or -1
};

// The pay table applied to the payline symbols a, b, c of reels 0, 1, 2; first rule that holds wins.
LineResult EvaluateLine(int a, int b, int c, int bet);

// Nudge offset of a window (row 0, row 1, row 2): +1 when the row-0 symbol moves up onto the
// payline, -1 when the row-2 symbol moves down, 0 otherwise. Row 0 is decided first.
int NudgeOffset(int row0, int row2);

// What a reel shows: its window (row 0, 1, 2) and the window's nudge offset.
struct ReelView {
  std::array<int, WINDOW_ROWS> rows{};
  int adjust = 0;
};
using ReelViews = std::array<ReelView, REEL_SIZE>;

// Reel i resting at stop k (0..length-1): the window GetItem reads from REEL[i] and its nudge.
ReelView ViewAt(int i, int k);

// The window and offset the model holds for reel i, as GetItem left them.
ReelView ViewOf(const MachineModel& model, int machine, int i);

// Every payline's result for a machine showing these views, and their total.
struct MachineWin {
  std::array<LineResult, PAYLINES> lines{};
  int win = 0;
};
MachineWin EvaluateViews(const ReelViews& views, int bet);

// Replace reel i's window and nudge offset in the model, and the machine's win results, in full.
void StoreView(MachineModel& model, int machine, int i, const ReelView& view);
void StoreWin(MachineModel& model, int machine, const MachineWin& result);

// Reads REEL[i] at reel_index[machine][i] (which must be 0..length-1) and replaces
// reel_item[machine][i] with the window and reel_adjust[machine][i] with its nudge offset.
void GetItem(MachineModel& model, int machine, int i);

// Evaluates every payline of the machine from the windows and offsets GetItem left, replacing
// win_position[machine], win_type[machine] and win_machine[machine]. GetItem must have run for
// every reel since its stop last changed.
void GetWin(MachineModel& model, int machine, int bet);

// ---- definitions ------------------------------------------------------------------------------
// A simulated spin reads three views and evaluates them, millions of times in a row. Out of line,
// the calls would cost about as much as the spin's random draws, so these are defined here, where
// the outcome decision can take them in; the simulation never touches the model's arrays.

namespace detail {

inline constexpr int HIGHEST_CODE = 79;  // codes outside 0..79 belong to no class and never move

// Symbol kinds: every class of the pay table is a union of kinds, so a kind decides the pay.
inline constexpr int KIND_WILD = 1;
inline constexpr int KIND_OTHER = 8;
inline constexpr int KINDS = 9;

extern const std::array<std::uint8_t, HIGHEST_CODE + 1> kind_of_code;
// Type of each triple of kinds, with bit 8 + r set when reel r takes part in the win.
extern const std::array<std::uint16_t, KINDS * KINDS * KINDS> line_of_kinds;

inline constexpr int MOVES_UP = 1, MOVES_DOWN = 2;  // nudge mark 2 or 3, nudge mark 1 or 3
extern const std::array<std::uint8_t, HIGHEST_CODE + 1> moves_of_code;

// ViewAt's answers, worked out once per stop of every strip.
extern const std::array<std::array<ReelView, REEL[0].size()>, REEL_SIZE> reel_views;

// Pay per type as a multiple of the bet, and the two top wins that are not linear at the top bet.
inline constexpr int multiple[WIN_TYPE_COUNT] = {2000, 400, 200, 150, 100, 50, 50, 40, 25, 20,
                                                 10,   5,   5,   2,   2,   2,  2,  1,  0};
inline constexpr int at_max_bet[WIN_TYPE_COUNT] = {10000, 1199};

inline int KindOf(int s) {
  return static_cast<unsigned>(s) <= static_cast<unsigned>(HIGHEST_CODE) ? kind_of_code[static_cast<std::size_t>(s)]
                                                                          : KIND_OTHER;
}

inline int MovesOf(int s) {
  return static_cast<unsigned>(s) <= static_cast<unsigned>(HIGHEST_CODE) ? moves_of_code[static_cast<std::size_t>(s)]
                                                                          : 0;
}

constexpr bool StripsHoldOnlyTableCodes() {
  for (const auto& strip : REEL) {
    for (int s : strip) {
      if (s < 0 || s > HIGHEST_CODE) return false;
    }
  }
  return true;
}
static_assert(StripsHoldOnlyTableCodes());

// The nudge offset of a window from the moves of its row-0 and row-2 symbols. Arithmetic rather
// than early returns: whether a reel nudges is a coin toss to the predictor. When both neighbours
// could move, the one below wins.
constexpr int NudgeOfMoves(int moves_row0, int moves_row2) {
  const int up = moves_row0 & MOVES_UP;
  const int down = (moves_row2 & MOVES_DOWN) >> 1;
  return up - (down & (up ^ 1));
}

}  // namespace detail

[[gnu::always_inline]] inline int WinAmount(int type, int bet) {
  const int slot = WinTypeSlot(type);
  if (slot < 0) return 0;
  const auto s = static_cast<std::size_t>(slot);
  if (bet == MAXBET && detail::at_max_bet[s] != 0) return detail::at_max_bet[s];
  return MultiplySaturating(detail::multiple[s], bet);
}

[[gnu::always_inline]] inline LineResult EvaluateLine(int a, int b, int c, int bet) {
  using namespace detail;
  const int line = line_of_kinds[static_cast<std::size_t>((KindOf(a) * KINDS + KindOf(b)) * KINDS + KindOf(c))];
  LineResult r;
  r.type = line & 0xff;
  r.win = WinAmount(r.type, bet);
  for (int i = 0; i < REEL_SIZE; ++i) r.positions[static_cast<std::size_t>(i)] = line >> (8 + i) & 1 ? 1 : -1;
  return r;
}

[[gnu::always_inline]] inline int NudgeOffset(int row0, int row2) {
  return detail::NudgeOfMoves(detail::MovesOf(row0), detail::MovesOf(row2));
}

[[gnu::always_inline]] inline ReelView ViewAt(int i, int k) {
  assert(k >= 0 && k < StripLength(i));
  return detail::reel_views[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
}

inline ReelView ViewOf(const MachineModel& model, int machine, int i) {
  const auto& window = model.reel_item[machine][i];
  assert(window.size() == static_cast<std::size_t>(WINDOW_ROWS));
  ReelView view;
  for (int row = 0; row < WINDOW_ROWS; ++row) view.rows[static_cast<std::size_t>(row)] = window[row];
  view.adjust = model.reel_adjust[machine][i];
  return view;
}

[[gnu::always_inline]] inline MachineWin EvaluateViews(const ReelViews& views, int bet) {
  MachineWin result;
  for (int p = 0; p < PAYLINES; ++p) {
    const auto& line = paylines[static_cast<std::size_t>(p)];
    int s[REEL_SIZE];
    for (std::size_t r = 0; r < REEL_SIZE; ++r) {
      s[r] = views[r].rows[static_cast<std::size_t>(line[r] - views[r].adjust)];
    }
    const LineResult& lr = result.lines[static_cast<std::size_t>(p)] = EvaluateLine(s[0], s[1], s[2], bet);
    result.win = AddSaturating(result.win, lr.win);
  }
  return result;
}

[[gnu::always_inline]] inline void StoreView(MachineModel& model, int machine, int i, const ReelView& view) {
  // A new window of exactly three rows, all written here: nothing of the earlier one survives.
  // Writing into the reel's own storage keeps a spin free of allocations after the first.
  auto& window = model.reel_item[machine][i];
  window.resize(WINDOW_ROWS);
  for (int row = 0; row < WINDOW_ROWS; ++row) window[row] = view.rows[static_cast<std::size_t>(row)];
  model.reel_adjust[machine][i] = view.adjust;
}

[[gnu::always_inline]] inline void StoreWin(MachineModel& model, int machine, const MachineWin& result) {
  auto& positions_of_machine = model.win_position[machine];
  auto& types = model.win_type[machine];
  // Fresh results: one entry per payline, each written in full below.
  positions_of_machine.resize(PAYLINES);
  types.resize(PAYLINES);
  for (int p = 0; p < PAYLINES; ++p) {
    const LineResult& line = result.lines[static_cast<std::size_t>(p)];
    auto& positions = positions_of_machine[p];
    positions.resize(REEL_SIZE);
    for (int r = 0; r < REEL_SIZE; ++r) positions[r] = line.positions[static_cast<std::size_t>(r)];
    types[p] = line.type;
  }
  model.win_machine[machine] = result.win;
}

[[gnu::always_inline]] inline void GetItem(MachineModel& model, int machine, int i) {
  StoreView(model, machine, i, ViewAt(i, model.reel_index[machine][i]));
}

[[gnu::always_inline]] inline void GetWin(MachineModel& model, int machine, int bet) {
  ReelViews views;
  for (int r = 0; r < REEL_SIZE; ++r) views[static_cast<std::size_t>(r)] = ViewOf(model, machine, r);
  StoreWin(model, machine, EvaluateViews(views, bet));
}

}  // namespace quintaro
