// The cabinet's two animations: the ring of 56 lights and the glow of the winning cells. Both
// are driven only by a controller flag: each step checks it and the sequence ends by itself
// when it is false.
#include <cstddef>

#include "engine/MachineModel.h"
#include "game/Game.h"
#include "platform/scene/Image.h"
#include "reels/Reel.h"

namespace quintaro {

namespace {

constexpr int LIGHTS = 56;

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
  for (int k = 0; k < static_cast<int>(screen.lightImages.size()); ++k)
    if (LightOn(stage, k)) screen.lightImages[static_cast<std::size_t>(k)]->SetEnabled(true);
  co_await Wait(stage % 192 < 168 ? 0.05 : 0.3);
  StartSequence(ShowLightEffect(stage + 1));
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
