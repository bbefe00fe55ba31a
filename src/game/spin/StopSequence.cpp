// Showing a decided spin: the reels started and stopped left to right, the settlement and the
// celebration of a win (PlaySpin runs them in order). The reels know nothing of outcomes; this
// file tells them what to do.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/PendingSpin.h"
#include "engine/Random.h"
#include "engine/Saturating.h"
#include "engine/WinEvaluation.h"
#include "game/Game.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Trace.h"
#include "platform/system/NumberFormat.h"
#include "reels/Reel.h"
#include "ui/Effect.h"
#include "ui/ElementFactory.h"
#include "ui/Number.h"

namespace quintaro {

namespace {

// The picture that pops after a win of this type; null when the type has none.
const char* ResultPicture(int type) {
  switch (type) {
    case 1: return "Images/txt_triple_wild";
    case 2: return "Images/txt_rwb";
    case 3: return "Images/txt_triple_r";
    case 4: return "Images/txt_triple_w";
    case 5: return "Images/txt_triple_b";
    case 6: return "Images/txt_triple_any";
    case 7: return "Images/txt_rwb";
    case 8: return "Images/txt_awesome";
    case 9: return "Images/txt_awesome";
    case 10: return "Images/txt_rwb";
    default: return nullptr;
  }
}

}  // namespace

// The pictures wins show are decoded once the machine is on screen, one a frame, not at the
// settlement of the first win of their kind: no settlement frame waits for a decoder, and the
// memory of a session does not creep up as rarer wins come along.
Sequence Game::DecodeWinPictures() {
  std::vector<std::string> pictures{"Images/txt_awesome"};
  for (int type = 1; type < NO_WIN; ++type)
    if (const char* p = ResultPicture(type)) pictures.emplace_back(p);
  for (const auto& strip : REEL)
    for (const int code : strip) pictures.push_back("Images/item_" + std::to_string(code) + "_on");
  std::sort(pictures.begin(), pictures.end());
  pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
  for (const std::string& picture : pictures) {
    co_await Wait(0);
    Sprite::Load(picture);  // kept by the picture cache
  }
}

void Game::SpinReels() {
  if (flags.isSound && !sounds.reelSound.empty()) {
    const int pick = host.random.Rand(0, static_cast<int>(sounds.reelSound.size()));
    sounds.reelSource->SetClip(sounds.reelSound[static_cast<std::size_t>(pick)]);
    sounds.reelSource->Play();
    TraceSound("reelSound", 1, 0);
  }
  for (int r = 0; r < REEL_SIZE; ++r) reels[0][static_cast<std::size_t>(r)]->SpinReel(static_cast<float>(r) * 0.2f);
  reels[0][0]->StopReel(static_cast<float>(host.random.Rand(20, 30)) * 0.03f, machine.reel_index[0][0]);
}

void Game::OnReelBroke(int gap, int m, int tag) {
  Trace("reel_broken").Int("reel", tag).Int("gap", gap);
  if (tag > 1) return;
  // The last reel's alternative timing never applies (its guard compares 10..12 with 2), so
  // every next reel is asked gap + 10..12 cells later.
  const int u = host.random.Rand(5, 8) + 5;
  const auto next = static_cast<std::size_t>(tag + 1);
  reels[static_cast<std::size_t>(m)][next]->StopReel(static_cast<float>(gap + u) * 0.03f,
                                                     machine.reel_index[static_cast<std::size_t>(m)][next]);
}

void Game::StopSpin() {
  if (money._win >= 1) PlaySound(sounds.winSound, 0.3f, 0);
  UpdateResult();
  if (money._win == 0) return;  // the spin ends at once; the lights stay dark until the next win
  spin.phase = SpinPhase::CountUp;
  flags.isRunningLightEffect = true;
  StartSequence(RunLineEffect(0, 0));
  StartSequence(ShowLightEffect(168));

  const auto& types = machine.win_type[0];
  const int t = types.empty() ? 0 : *std::min_element(types.begin(), types.end());
  const char* picture = types.empty() ? "Images/txt_awesome" : ResultPicture(t);
  if (!picture) return;

  Node* pop = CreateImage(picture, {}, Color::White());
  pop->SetParent(screen.effectLayer);
  pop->SetLocalPosition({0, 0});
  pop->SetLocalScale(0);
  auto* effect = pop->AddComponent<Effect>();
  effect->_period = 1;
  effect->_times = 2;
  effect->_start = 0.75f;
  effect->_bound = 1;
  effect->timer = 0;
  effect->isRunningPop = true;
  Trace("result").Str("picture", picture);
}

void Game::UpdateResult() {
  money._credit = AddSaturating<std::int64_t>(money._credit, money._win);
  screen.creditNumber_game->SetNumberWithAnimation(money._credit, [this] { OnNumberAnimationEnded(); });
  screen.winNumber->SetText(FormatAmount(money._win));

  const std::array<int, REEL_SIZE> rest = RestingPositions(machine);
  const std::int64_t newTotal = WriteSettlement({money._credit, money._win, money._bet, rest});
  Trace("settle")
      .Int("credit", money._credit)
      .Int("win", money._win)
      .Int("type", machine.win_type[0].empty() ? 0 : machine.win_type[0][0])
      .Ints("rest", rest);

  // The score and achievement reports, after everything above is stored (only after a win, signed in).
  ReportResult(newTotal);
}

}  // namespace quintaro
