// The three betting buttons, the spin's first step (the bet taken and the outcome decided) and the
// one way any sound effect is played.
#include <string>

#include "engine/OutcomeDecision.h"
#include "engine/PendingSpin.h"
#include "engine/Random.h"
#include "game/Game.h"
#include "game/PrefKeys.h"
#include "game/SecurePrefs.h"
#include "platform/scene/Label.h"
#include "platform/scene/Trace.h"
#include "platform/system/NumberFormat.h"
#include "ui/Number.h"

namespace quintaro {

void Game::StartSpin() {
  // From the tap to the end of the win's count-up a press does nothing and plays no sound.
  if (spin.isSpinning()) return;
  PlaySound(sounds.buttonSound, 1, 0);

  if (!CanSpin(money._credit, money._bet)) {
    // Too few credits is the only refusal: offer free credits, change nothing else.
    if (!flags.isFreeView) OnFreeCredits();
    return;
  }
  StartSequence(PlaySpin());  // takes the bet and sets the reels going before it returns
}

void Game::TakeBet() {
  flags.isRunningLightEffect = false;  // the light show ends at its next step, all dark
  money._credit -= money._bet;
  spin.phase = SpinPhase::Reels;
  money._win = 0;
  money.spin_count = host.prefs.GetInt(prefkey::SPIN_COUNT);

  screen.creditNumber_game->SetNumber(money._credit);
  screen.winNumber->SetText(FormatAmount(money._win));

  const OutcomeDecision d =
      DecideOutcome(machine, money._bet, money._credit, money.spin_count, money.lucky_timer, host.random);
  money._win = machine.win_machine[0];

  // From here the spin is the player's: the taken bet and the decided outcome are stored together,
  // so a game that ends before settlement settles this spin on its next start.
  {
    SecurePrefs& prefs = host.prefs;
    auto batch = prefs.Transaction();
    prefs.SetLong(prefkey::CREDIT, money._credit);
    const auto& stops = machine.reel_index[0];
    prefs.SetString(prefkey::PENDING_SPIN,
                    FormatPendingSpin({{stops[0], stops[1], stops[2]}, machine.win_type[0][0], money._win, money._bet}));
  }

  Trace("spin")
      .Int("bet", money._bet)
      .Int("credit", money._credit)
      .Bool("lucky", d.lucky)
      .Ints("stops", machine.reel_index[0])
      .Bool("break", d.broken)
      .Int("type", machine.win_type[0][0])
      .Int("win", money._win);
}

void Game::OnMaxBet() {
  if (spin.isSpinning()) return;
  PlaySound(sounds.buttonSound, 1, 0);
  if (money._credit > 0) {
    money._bet = MaxBet(money._credit);
    screen.betNumber->SetText(std::to_string(money._bet));
    StartSpin();  // plays the button sound once more: the two overlap
  } else if (!flags.isFreeView) {
    OnFreeCredits();
  }
}

void Game::OnBetOne() {
  if (spin.isSpinning()) return;
  PlaySound(sounds.buttonSound, 1, 0);
  // The new bet is stored by the next settlement.
  money._bet = NextBet(money._bet);
  screen.betNumber->SetText(std::to_string(money._bet));
}

void Game::PlaySound(const AudioClip& clip, float volumn, float delay) {
  if (!flags.isSound) return;
  TraceSound(SoundName(clip), delay > 0 ? 1.0f : volumn, delay);
  if (delay > 0) {
    // A delayed clip becomes the one-shot source's current clip and plays at the source's own
    // volume; the volume asked for is not applied.
    sounds.audioSource->SetClip(clip);
    sounds.audioSource->PlayDelayed(delay);
  } else {
    sounds.audioSource->PlayOneShot(clip, volumn);
  }
}

}  // namespace quintaro
