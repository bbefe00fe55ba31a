// The balance's self-check at each start: every credit the game adds or takes passes a meter, in
// the same transaction, so the stored credit must be what the meters account for (baseline + free
// credits + won - bet). One that is not was changed by something other than play (a damaged or
// edited store, support setting it by hand): the game says so once, writes both figures to the
// trace and the debug log, and plays on with the stored credit, counting from it from now on (the
// baseline moves), so the next start is quiet. A store from before the meters gets its baseline
// here, quietly.
#include <fmt/format.h>

#include <string>

#include "game/Game.h"
#include "game/PrefKeys.h"
#include "game/SecurePrefs.h"
#include "game/StoredRecall.h"
#include "platform/scene/DebugLog.h"
#include "platform/scene/Trace.h"
#include "platform/system/NumberFormat.h"

namespace quintaro {

std::optional<Game::BalanceMismatch> Game::CheckBalance() {
  SecurePrefs& prefs = host.prefs;
  const StoredMeters stored = ReadMeters(prefs);
  const std::int64_t credit = prefs.GetLong(prefkey::CREDIT);
  Meters rebased = stored.meters;
  rebased.Rebase(credit);
  if (stored.hasBaseline && stored.meters.ExpectedCredit() == credit) return std::nullopt;
  if (!stored.hasBaseline) {
    // Written even when it equals what a missing entry reads as: from now on there is one.
    prefs.SetLong(prefkey::METER_BASELINE, rebased.baseline);
    return std::nullopt;
  }
  WriteMeters(prefs, stored.meters, rebased);
  const BalanceMismatch mismatch{credit, stored.meters.ExpectedCredit()};
  Trace("balance_mismatch").Int("credit", mismatch.credit).Int("expected", mismatch.expected);
  DebugLog(fmt::format("balance check: the stored credit is {} but the meters account for {}; playing on with the "
                       "stored credit and counting from it",
                       mismatch.credit, mismatch.expected));
  return mismatch;
}

void Game::ShowBalanceNotice(const BalanceMismatch& mismatch) {
  ShowNotice("Credits checked",
             fmt::format("The stored credits ({}) are not what play has made ({}). The game goes on with the stored "
                         "credits.",
                         FormatAmount(mismatch.credit), FormatAmount(mismatch.expected)),
             "balance");
}

}  // namespace quintaro
