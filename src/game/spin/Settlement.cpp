// A settled spin's stored record, and the settling at start of a spin the game never finished.
// Both write the record through WriteSettlement, in one transaction: after a crash a spin is
// either wholly settled or still pending, never paid without being counted.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/PendingSpin.h"
#include "engine/Saturating.h"
#include "game/Game.h"
#include "game/PrefKeys.h"
#include "game/SecurePrefs.h"

namespace quintaro {

std::int64_t Game::WriteSettlement(const Settled& s) {
  SecurePrefs& prefs = host.prefs;
  auto batch = prefs.Transaction();
  const std::int64_t total = AddSaturating<std::int64_t>(prefs.GetLong(prefkey::WIN_ALL), s.win);
  prefs.SetLong(prefkey::CREDIT, s.credit);
  prefs.SetLong(prefkey::WIN_ALL, total);
  prefs.SetInt(prefkey::BET, s.bet);
  prefs.SetInt(prefkey::SPIN_COUNT, AddSaturating(prefs.GetInt(prefkey::SPIN_COUNT), 1));
  // The resting position is the stop less the nudge, taken without reduction: the strips keep
  // it inside 0..21 (a blank at index 21, the unmarked wild at 0).
  prefs.SetString(prefkey::REEL1, fmt::format("{}", fmt::join(s.rest, "|")));
  prefs.SetString(prefkey::PENDING_SPIN, "");
  return total;
}

void Game::RecoverPendingSpin() {
  SecurePrefs& prefs = host.prefs;
  const std::string record = prefs.GetString(prefkey::PENDING_SPIN);
  if (record.empty()) return;
  const std::optional<PendingSpin> pending = ParsePendingSpin(record);
  if (!pending) {
    // Not a spin this game decided: nothing to pay. Cleared, so it is not looked at again.
    prefs.SetString(prefkey::PENDING_SPIN, "");
    Trace("recovered").Str("rejected", record);
    return;
  }
  // The bet was stored as taken at the tap; what the settlement would have added comes now.
  const Settled settled{AddSaturating<std::int64_t>(prefs.GetLong(prefkey::CREDIT), pending->win), pending->win,
                        pending->bet, RestingPositions(SettledModel(*pending))};
  const std::int64_t total = WriteSettlement(settled);
  Trace("recovered")
      .Ints("stops", pending->stops)
      .Int("type", pending->type)
      .Int("win", pending->win)
      .Int("bet", pending->bet)
      .Int("credit", settled.credit)
      .Ints("rest", settled.rest);
  if (pending->win > 0) recoveredReport = RecoveredReport{pending->win, pending->type, total};
}

}  // namespace quintaro
