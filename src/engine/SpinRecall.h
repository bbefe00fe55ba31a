// The recall of the last settled spins, newest first, as a player or support reads it back: when
// the spin was settled, its bet, where it stopped and nudged, what it paid and the credits
// before and after it. A spin that a game ended before its reels came to rest and the next start
// settled is marked as recovered.
//
// The stored text is one record per spin, newest first, joined by ";":
//   "time|bet|stop0|stop1|stop2|nudge0|nudge1|nudge2|type|win|before|after|recovered"
// with the time the store's UTC date-time text, the stops the decided stop indices (before the
// nudge) and recovered 0 or 1. A record is kept only when its stops give exactly its nudges, win
// type and win at its bet, so a damaged record drops out rather than showing a spin this machine
// never played.
//
// Pure: no storage, screen or clock; the caller gives the time as text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MachineModel.h"

namespace quintaro {

inline constexpr int RECALL_LENGTH = 10;  // spins kept

struct RecalledSpin {
  std::string time;                      // settled at, UTC, as the store writes date-times
  int bet = 0;
  std::array<int, REEL_SIZE> stops{};    // the decided stop indices, before the nudge
  std::array<int, REEL_SIZE> nudges{};   // each reel's nudge: +1 up, -1 down, 0
  int type = 0;                          // the payline's win type
  int win = 0;                           // credits paid
  std::int64_t before = 0;               // credits before the bet was taken
  std::int64_t after = 0;                // credits once settled
  bool recovered = false;                // settled at the next start

  // Where each reel rests: the stop less its nudge, as the reel positions are stored.
  std::array<int, REEL_SIZE> Rest() const;
  // The symbol code resting on the payline of each reel.
  std::array<int, REEL_SIZE> Symbols() const;
  bool operator==(const RecalledSpin&) const = default;
};

// What a symbol code shows, for people: "wild", "red 7", "blue bar", "blank" (the nudge mark left out).
std::string_view SymbolName(int code);

// The record of a spin settled at these stops and bet: its nudges, type and win from the machine.
RecalledSpin RecallOf(std::string time, int bet, const std::array<int, REEL_SIZE>& stops, std::int64_t before,
                      std::int64_t after, bool recovered);

std::string FormatRecall(const std::vector<RecalledSpin>& spins);
// The records that hold together, in stored order (newest first), at most RECALL_LENGTH.
std::vector<RecalledSpin> ParseRecall(std::string_view text);
// `newest` in front of `spins`, keeping RECALL_LENGTH.
std::vector<RecalledSpin> WithNewest(std::vector<RecalledSpin> spins, RecalledSpin newest);

}  // namespace quintaro
