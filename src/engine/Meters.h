// The player's lifetime meters: spins played, credits bet and won, free credits by where they
// came from, the biggest single win, and the credit the counting started from (the baseline).
// Every credit the game ever adds or takes passes one of them, so at any moment
//   credit = baseline + free credits + won - bet
// and a stored credit that disagrees was changed by something other than play (a damaged or
// edited store, or support setting it by hand).
//
// Pure: the caller reads and writes the numbers; every sum stops at the top of its type.
#pragma once

#include <cstdint>
#include <optional>

namespace quintaro {

enum class FreeSource { Hourly, Daily, Video };

struct Meters {
  std::int64_t spins = 0;
  std::int64_t bet = 0;      // credits bet over all settled spins
  std::int64_t won = 0;      // credits paid by them
  std::int64_t hourly = 0;   // free credits of the 4-hour reward
  std::int64_t daily = 0;    // of the daily reward
  std::int64_t video = 0;    // of watched videos
  std::int64_t biggest = 0;  // the largest single win
  std::int64_t baseline = 0;

  std::int64_t Free() const;
  // The credit the meters account for.
  std::int64_t ExpectedCredit() const;
  // Credits won for each credit bet; nothing before the first bet.
  std::optional<double> SeenReturn() const;

  void CountSpin(int spinBet, int win);
  void CountFree(FreeSource source, int amount);
  // Moves the baseline so that the meters account for `credit`; the counts stay.
  void Rebase(std::int64_t credit);

  bool operator==(const Meters&) const = default;
};

}  // namespace quintaro
