/*
 * Turns a decided spin into a text record and back, accepting a record only when evaluating its
 * stops gives the same result. ParsePendingSpin checks form and ranges first, then has
 * SettledModel rebuild the windows and win from the stops and bet.
 */
#include "engine/PendingSpin.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/WinEvaluation.h"

namespace quintaro {

std::string FormatPendingSpin(const PendingSpin& spin) {
  // Stops 1, 2, 3 with type 100, win 0, bet 1 give 1|2|3|100|0|1.
  std::string text;
  for (int v : spin.stops) text += std::to_string(v) + '|';
  text += std::to_string(spin.type) + '|' + std::to_string(spin.win) + '|' + std::to_string(spin.bet);
  return text;
}

MachineModel SettledModel(const PendingSpin& spin) {
  MachineModel m = MakeMachineModel(spin.stops);
  // MakeMachineModel leaves the windows empty, so they are filled before GetWin evaluates them.
  for (int r = 0; r < REEL_SIZE; ++r) GetItem(m, 0, r);
  GetWin(m, 0, spin.bet);
  return m;
}

std::array<int, REEL_SIZE> RestingPositions(const MachineModel& model) {
  std::array<int, REEL_SIZE> rest{};
  // The nudge offset is subtracted: stop 5 with offset +1 rests at 4.
  for (std::size_t r = 0; r < rest.size(); ++r) rest[r] = model.reel_index[0][r] - model.reel_adjust[0][r];
  return rest;
}

std::optional<PendingSpin> ParsePendingSpin(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::vector<int> parts;
  // The <= lets a trailing bar yield a last empty part, which is then refused.
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t bar = std::min(text.find('|', from), text.size());
    const std::string_view part = text.substr(from, bar - from);
    int v = 0;
    const auto res = std::from_chars(part.data(), part.data() + part.size(), v);
    if (part.empty() || res.ec != std::errc{} || res.ptr != part.data() + part.size()) return std::nullopt;
    parts.push_back(v);
    from = bar + 1;
  }
  if (parts.size() != REEL_SIZE + 3) return std::nullopt;
  PendingSpin spin;
  for (int r = 0; r < REEL_SIZE; ++r) {
    spin.stops[static_cast<std::size_t>(r)] = parts[static_cast<std::size_t>(r)];
    // Checked here because SettledModel uses the stops as strip indices.
    if (spin.stops[static_cast<std::size_t>(r)] < 0 || spin.stops[static_cast<std::size_t>(r)] >= StripLength(r))
      return std::nullopt;
  }
  spin.type = parts[REEL_SIZE];
  spin.win = parts[REEL_SIZE + 1];
  spin.bet = parts[REEL_SIZE + 2];
  if (spin.bet < 1 || spin.bet > MAXBET) return std::nullopt;
  // The stops decide the outcome: a record whose type or win they do not give is not a spin
  // this game decided.
  const MachineModel m = SettledModel(spin);
  if (m.win_type[0][0] != spin.type || m.win_machine[0] != spin.win) return std::nullopt;
  return spin;
}

}  // namespace quintaro
