// The spin as one sequence, from the tap that takes the bet to the moment the buttons act again.
// It is written as the spin goes: the reels start and stop, the marked symbols nudge one at a
// time from left to right, the win is settled, counted up, and the spin ends here and nowhere
// else. The reels and the credit meter report through their handlers; each report fires a signal
// that wakes this sequence at once, inside the report, so every step keeps the moment it had.
#include <cstddef>

#include "engine/Random.h"
#include "game/Game.h"
#include "reels/Reel.h"

namespace quintaro {

Sequence Game::PlaySpin() {
  for (Signal& s : spin.reelStopped) s.Reset();
  for (Signal& s : spin.reelAdjusted) s.Reset();
  spin.countedUp.Reset();
  TakeBet();
  SpinReels();

  // The reels come to rest left to right; whichever reports last wakes the sequence.
  for (Signal& stopped : spin.reelStopped) co_await stopped;
  if (flags.isSound) sounds.reelSource->Stop();

  // A reel without a nudge is passed over at once; each nudge comes 0.1 s after the step before.
  spin.phase = SpinPhase::Nudges;
  for (int r = 0; r < REEL_SIZE; ++r) {
    const auto tag = static_cast<std::size_t>(r);
    const int adjust = machine.reel_adjust[0][tag];
    if (adjust == 0) continue;
    co_await Wait(0.1);
    PlaySound(sounds.adjustSound, 1, 0);
    reels[0][tag]->StartAdjust(adjust);
    co_await spin.reelAdjusted[tag];
  }
  co_await Wait(0.1);

  StopSpin();  // a win moves the spin on to its count-up
  if (spin.phase == SpinPhase::CountUp) co_await spin.countedUp;
  EndSpin();
}

void Game::OnReelStopped(int, int tag) {
  Trace("reel_stopped").Int("reel", tag);
  PlaySound(sounds.stopSound, 1, 0);
  spin.reelStopped[static_cast<std::size_t>(tag)].Fire();
}

void Game::OnReelAdjusted(int, int tag) {
  Trace("reel_adjusted").Int("reel", tag);
  spin.reelAdjusted[static_cast<std::size_t>(tag)].Fire();
}

void Game::OnNumberAnimationEnded() {
  // The main meter's count of a settled win, or the popup's count of a reward that cut it short.
  // Any other count (a reward taken while the reels turn) leaves the spin to its own count-up.
  if (spin.phase == SpinPhase::CountUp) spin.countedUp.Fire();
}

void Game::EndSpin() {
  const bool counted = spin.phase == SpinPhase::CountUp;
  spin.phase = SpinPhase::Idle;
  Trace("spin_end");
  if (counted) {
    // Only a win that was counted up may ask for a review.
    const int r = host.random.Rand(0, 100);
    const bool ask = !flags.isReview && money.spin_count > 30 && (r < 5 || (r <= 9 && money._win >= 50));
    ShowReviewAlert(ask);
  }
  ShowWaitingInterstitial();
  ShowWaitingPromotion();
}

}  // namespace quintaro
