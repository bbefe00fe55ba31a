// The cabinet's two animations: the ring of 56 lights and the glow of the winning cells. Both
// are driven only by a controller flag: each step checks it and the sequence ends by itself
// when it is false.
//
// With calm lights on (the options page) the ring never flashes: idle, it fills slowly, one light
// after another, and stays lit once full; after a win it is lit whole and steady from the
// settlement on. Either way it stays lit until the next spin. The switch can be used at any time:
// the running show notices at its next step and hands over to the other one.
#include <algorithm>
#include <cstddef>

#include "engine/MachineModel.h"
#include "game/Game.h"
#include "platform/scene/Image.h"
#include "reels/Reel.h"

namespace quintaro {

namespace {

constexpr int LIGHTS = 56;
// The calm ring fills in this long, then stays lit; it looks at the flags this often.
constexpr double CALM_FILL_SECONDS = 5;
constexpr double CALM_LOOK_SECONDS = 0.05;

// Whether light k is lit at this stage of the show.
bool LightOn(int stage, int k) {
  const int s = stage % 192;
  if (s < 168) {
    // Two groups of four on opposite sides of the ring, one light further each stage.
    for (int i = 0; i < 4; ++i)
      if (k == (stage + i) % LIGHTS || k == (stage + i + 28) % LIGHTS) return true;
    return false;
  }
  if (s < 176) return stage % 2 == 0;                // the whole ring flashing
  if (s < 184) return (k / 2) % 2 == stage % 2;      // alternating pairs
  return k % 2 == stage % 2;                         // every other light
}

}  // namespace

Sequence Game::ShowLightEffect(int stage) {
  for (Image* light : screen.lightImages) light->SetEnabled(false);
  if (!flags.isRunningLightEffect) co_return;
  if (options.isCalm) {
    // A win lights the ring at once; the idle show fills it.
    StartSequence(ShowCalmLights(spin.isRunLineEffect() ? LIGHTS : 0));
    co_return;
  }
  for (int k = 0; k < static_cast<int>(screen.lightImages.size()); ++k)
    if (LightOn(stage, k)) screen.lightImages[static_cast<std::size_t>(k)]->SetEnabled(true);
  co_await Wait(stage % 192 < 168 ? 0.05 : 0.3);
  StartSequence(ShowLightEffect(stage + 1));
}

Sequence Game::ShowCalmLights(int lit) {
  const int count = static_cast<int>(screen.lightImages.size());
  auto light = [this](int k) { return screen.lightImages[static_cast<std::size_t>(k)]; };
  for (int k = 0; k < count; ++k) light(k)->SetEnabled(k < lit);
  const double start = GetScene().GameTime();
  int shown = std::clamp(lit, 0, count);
  for (;;) {
    co_await Wait(CALM_LOOK_SECONDS);
    // The show goes dark with the spin, and hands back to the flashing one when calm is switched off.
    if (!flags.isRunningLightEffect || !options.isCalm) {
      StartSequence(ShowLightEffect(168));
      co_return;
    }
    // Filled by the clock rather than a light a wait: full after CALM_FILL_SECONDS at any frame rate.
    const double elapsed = GetScene().GameTime() - start;
    const int due = std::min(count, lit + static_cast<int>(elapsed / CALM_FILL_SECONDS * count));
    while (shown < due) light(shown++)->SetEnabled(true);
  }
}

Sequence Game::RunLineEffect(int m, int payline) {
  if (!spin.isRunLineEffect()) co_return;
  const auto& positions = machine.win_position[static_cast<std::size_t>(m)];
  if (positions.empty()) co_return;
  const std::vector<int> pos = positions[static_cast<std::size_t>(payline)];
  bool any = false;
  for (int i = 0; i < REEL_SIZE; ++i) {
    const int p = pos[static_cast<std::size_t>(i)];
    if (p < 0) continue;
    any = true;
    reels[static_cast<std::size_t>(m)][static_cast<std::size_t>(i)]->RunEffect(
        paylines[static_cast<std::size_t>(payline)][static_cast<std::size_t>(i)] + p - 2);
  }
  if (!any) co_return;
  co_await Wait(0.5);
  StartSequence(RunLineEffect(m, 0));
}

}  // namespace quintaro
