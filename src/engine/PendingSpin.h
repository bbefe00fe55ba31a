// A spin between its tap and its settlement. The bet is taken and the outcome decided at the
// tap, so from then on the spin belongs to the player: it is stored with the taken bet, and a
// game that ends before the reels come to rest settles it on its next start instead of
// forgetting it (which would hand the bet back) or playing it again.
//
// The stored text is "stop0|stop1|stop2|type|win|bet". A record is only used when its stops
// give exactly its win type and win at its bet, so a damaged or borrowed entry pays nothing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/MachineModel.h"

namespace quintaro {

struct PendingSpin {
  std::array<int, REEL_SIZE> stops{};  // the decided stop indices, before the nudge
  int type = 0;                         // the win type of the payline
  int win = 0;                          // credits the spin pays
  int bet = 0;
};

std::string FormatPendingSpin(const PendingSpin& spin);
// Nothing for empty text (no spin waiting) and for a record that does not hold together.
std::optional<PendingSpin> ParsePendingSpin(std::string_view text);

// The machine as that spin leaves it at rest: windows, nudges and win evaluated at its stops.
MachineModel SettledModel(const PendingSpin& spin);
// Where each reel rests after its nudge: the stop less the nudge, as the positions are stored.
std::array<int, REEL_SIZE> RestingPositions(const MachineModel& model);

}  // namespace quintaro
