// Deciding a spin's outcome the moment it is pressed, before any reel moves: lucky mode, the three
// stop draws, the evaluation, the big-win break and the final win. Also the betting rules of the
// three buttons, as pure functions.
//
// DecideSpin takes every random number from the Random it is given, in a fixed order, so
// scripted draws replay an exact path, and hands the spin back as values. DecideOutcome is the
// game's spin start: DecideSpin, then the result written into the machine arrays the reels and
// the light effects read. The simulation calls DecideSpin alone, as it has no reels to show.
// Neither touches screens, sounds or storage; the caller takes the bet beforehand and settles the
// win afterwards. The generator's type is a template parameter: the game passes a Random&, the
// simulation its GameRandom, whose draws then compile into the decision itself.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "engine/MachineModel.h"
#include "engine/WinEvaluation.h"
#include "engine/Random.h"

namespace quintaro {

inline constexpr int LUCK_LUCKY = 80;  // luck level of a lucky spin
inline constexpr int LUCK_NORMAL = 30;
inline constexpr int BREAK_LUCK_LIMIT = 50;  // the break may act only below this luck level

struct OutcomeDecision {
  bool lucky = false;
  int luck = LUCK_NORMAL;
  bool broken = false;     // the big-win break moved a reel
  int broken_reel = -1;    // which one, when broken
  std::array<int, REEL_SIZE> drawn_stops{};  // the stops as drawn, before any break
  int win = 0;             // credits won; final
  int type = NO_WIN;       // win type of payline 0
};

// A decided spin as values: the outcome, and the final stops and what they show.
struct SpinDecision {
  OutcomeDecision outcome;
  std::array<int, REEL_SIZE> stops{};  // after any break
  ReelViews views{};
  MachineWin result;
};

// The outcome half of a spin start. credit is the balance after the bet was taken and spin_count
// the spins settled before this one. lucky_timer carries lucky mode from spin to spin and is
// updated here. R is Random or a class derived from it.
template <class R>
SpinDecision DecideSpin(int bet, std::int64_t credit, int spin_count, int& lucky_timer, R& random);

// DecideSpin on machine 0, leaving the final stops, windows and win arrays in the model.
template <class R>
OutcomeDecision DecideOutcome(MachineModel& model, int bet, std::int64_t credit, int spin_count,
                              int& lucky_timer, R& random);

// Whether a spin that is not already in lucky mode starts it, drawing as the tests need.
template <class R>
bool StartsLuckyMode(std::int64_t credit, int bet, int spin_count, R& random);

// Lucky mode for one spin: counts down a running lucky mode, or decides whether this spin starts
// one (drawing as StartsLuckyMode does, and the run's length when it starts). True for a lucky spin.
template <class R>
bool TakeLuck(std::int64_t credit, int bet, int spin_count, int& lucky_timer, R& random);

// Whether the big-win break may act on a drawn win at this luck level: the test made before its
// draw. BreakStrikes adds that draw, made only when the test holds.
constexpr bool BreakMayStrike(int luck, int win, int bet) { return luck < BREAK_LUCK_LIMIT && win > 10 * bet; }
template <class R>
bool BreakStrikes(int luck, int win, int bet, R& random);

// The stop index the big-win break moves reel b of the machine to, from its current stop, window
// and offset: the symbol that would have reached the payline ends where it cannot get back.
int BrokenStop(const MachineModel& model, int machine, int b);
// The same for reel b showing view at stop.
int BrokenStop(int b, int stop, const ReelView& view);

// The bet-one button: 1 -> 2 -> 3 -> 1.
constexpr int NextBet(int bet) { return bet % MAXBET + 1; }

// The bet-max button's bet, for a credit above 0: the smaller of MAXBET and the credit.
constexpr int MaxBet(std::int64_t credit) {
  return credit < MAXBET ? static_cast<int>(credit) : MAXBET;
}

// Whether the credit pays for a spin at this bet; when it does not, the spin is refused.
constexpr bool CanSpin(std::int64_t credit, int bet) { return credit >= 1 && credit >= bet; }

// ---- definitions ------------------------------------------------------------------------------
// Here rather than in the .cpp so the simulation's spin loop takes the whole decision in; see the
// note in WinEvaluation.h.

template <class R>
[[gnu::always_inline]] inline bool StartsLuckyMode(std::int64_t credit, int bet, int spin_count, R& random) {
  static_assert(std::is_base_of_v<Random, R>);
  // The tests run in this order and the first decision stands, so the number of draws depends on
  // the path taken: none, one or two.
  if (spin_count == 0) return true;
  if (credit < 10LL * bet) return true;
  if (spin_count < 50 && credit < 1000) {
    if (random.Rand(0, 100) < 20) return true;
  }
  if (credit < 1000) return random.Rand(0, 1000) < 5;
  if (credit < 5000) return random.Rand(0, 1000) < 4;
  return random.Rand(0, 1000) < 3;
}

template <class R>
[[gnu::always_inline]] inline bool TakeLuck(std::int64_t credit, int bet, int spin_count, int& lucky_timer,
                                            R& random) {
  if (lucky_timer > 0) {
    --lucky_timer;
    return true;
  }
  if (StartsLuckyMode(credit, bet, spin_count, random)) {
    lucky_timer = random.Rand(7, 15);
    --lucky_timer;  // this spin is the first of the run
    return true;
  }
  // A spin that does not start lucky mode leaves lucky_timer as it was (0 or below).
  return false;
}

template <class R>
[[gnu::always_inline]] inline bool BreakStrikes(int luck, int win, int bet, R& random) {
  return BreakMayStrike(luck, win, bet) && random.Rand(0, 100) < 100 - luck;
}

template <class R>
[[gnu::always_inline]] inline SpinDecision DecideSpin(int bet, std::int64_t credit, int spin_count, int& lucky_timer,
                                                      R& random) {
  static_assert(std::is_base_of_v<Random, R>);
  OutcomeDecision out;
  out.lucky = TakeLuck(credit, bet, spin_count, lucky_timer, random);
  out.luck = out.lucky ? LUCK_LUCKY : LUCK_NORMAL;

  // Built up in locals and handed back whole: the simulation decides many millions of spins in a
  // row, and clearing a whole result before filling it in cost it about a fifth of its time.
  std::array<int, REEL_SIZE> stops;
  ReelViews views;
  for (std::size_t r = 0; r < REEL_SIZE; ++r) {
    stops[r] = random.Rand(0, StripLength(static_cast<int>(r)));
    views[r] = ViewAt(static_cast<int>(r), stops[r]);
  }
  out.drawn_stops = stops;
  MachineWin result = EvaluateViews(views, bet);

  // The big-win break. Its draw is made only when the first two tests hold. Whatever the moved
  // reel then shows stands, even a bigger win; it is never tried twice.
  if (BreakStrikes(out.luck, result.win, bet, random)) {
    const int b = random.Rand(0, REEL_SIZE);
    const auto bs = static_cast<std::size_t>(b);
    stops[bs] = BrokenStop(b, stops[bs], views[bs]);
    views[bs] = ViewAt(b, stops[bs]);
    result = EvaluateViews(views, bet);
    out.broken = true;
    out.broken_reel = b;
  }

  out.win = result.win;
  out.type = result.lines[0].type;
  return {out, stops, views, result};
}

template <class R>
inline OutcomeDecision DecideOutcome(MachineModel& model, int bet, std::int64_t credit, int spin_count,
                                     int& lucky_timer, R& random) {
  constexpr int machine = 0;  // the only machine; the shaping rules are written for it
  const SpinDecision d = DecideSpin(bet, credit, spin_count, lucky_timer, random);
  for (int r = 0; r < REEL_SIZE; ++r) {
    model.reel_index[machine][r] = d.stops[static_cast<std::size_t>(r)];
    StoreView(model, machine, r, d.views[static_cast<std::size_t>(r)]);
  }
  StoreWin(model, machine, d.result);
  return d.outcome;
}

}  // namespace quintaro
