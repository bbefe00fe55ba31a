#include "engine/Meters.h"

#include <algorithm>

#include "engine/Saturating.h"

namespace quintaro {

std::int64_t Meters::Free() const { return AddSaturating(AddSaturating(hourly, daily), video); }

std::int64_t Meters::ExpectedCredit() const {
  // Bet comes off last: a saturated sum stays saturated instead of coming back down past a wrap.
  const std::int64_t in = AddSaturating(AddSaturating(baseline, Free()), won);
  return AddSaturating<std::int64_t>(in, -bet);
}

std::optional<double> Meters::SeenReturn() const {
  if (bet <= 0) return std::nullopt;
  return static_cast<double>(won) / static_cast<double>(bet);
}

void Meters::CountSpin(int spinBet, int win) {
  spins = AddSaturating<std::int64_t>(spins, 1);
  bet = AddSaturating<std::int64_t>(bet, spinBet);
  won = AddSaturating<std::int64_t>(won, win);
  biggest = std::max<std::int64_t>(biggest, win);
}

void Meters::CountFree(FreeSource source, int amount) {
  std::int64_t* meter = &video;
  switch (source) {
    case FreeSource::Hourly: meter = &hourly; break;
    case FreeSource::Daily: meter = &daily; break;
    case FreeSource::Video: meter = &video; break;
  }
  *meter = AddSaturating<std::int64_t>(*meter, amount);
}

void Meters::Rebase(std::int64_t credit) {
  // credit = baseline + free + won - bet, solved for the baseline.
  baseline = AddSaturating(AddSaturating<std::int64_t>(credit, bet), -AddSaturating(Free(), won));
}

}  // namespace quintaro
