// Showing a decided spin: the reels start and stop left to right, marked bars nudge one at a
// time, then settlement, the celebration and the count-up. The reels know nothing of outcomes;
// this file tells them what to do and reacts to their three handlers.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/PendingSpin.h"
#include "engine/Random.h"
#include "engine/Saturating.h"
#include "engine/WinEvaluation.h"
#include "game/Game.h"
#include "game/PrefKeys.h"
#include "game/SecurePrefs.h"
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
  for (int r = 0; r < REEL_SIZE; ++r) {
    reels[0][static_cast<std::size_t>(r)]->SpinReel(static_cast<float>(r) * 0.2f);
    machine.reel_status[0][static_cast<std::size_t>(r)] = 1;
  }
  machine.machine_status[0] = 1;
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

void Game::OnReelStopped(int m, int tag) {
  Trace("reel_stopped").Int("reel", tag);
  PlaySound(sounds.stopSound, 1, 0);
  auto& status = machine.reel_status[static_cast<std::size_t>(m)];
  status[static_cast<std::size_t>(tag)] = 0;
  if (*std::max_element(status.begin(), status.end()) > 0) return;
  if (flags.isSound) sounds.reelSource->Stop();
  machine.machine_status[static_cast<std::size_t>(m)] = 0;
  if (*std::max_element(machine.machine_status.begin(), machine.machine_status.end()) > 0) return;
  StartSequence(AdjustReel(m, 0));
}

Sequence Game::AdjustReel(int m, int tag) {
  if (tag >= REEL_SIZE) {
    co_await Wait(0.1);
    StopSpin();
    co_return;
  }
  const int a = machine.reel_adjust[static_cast<std::size_t>(m)][static_cast<std::size_t>(tag)];
  if (a == 0) {
    StartSequence(AdjustReel(m, tag + 1));
    co_return;
  }
  co_await Wait(0.1);
  PlaySound(sounds.adjustSound, 1, 0);
  reels[static_cast<std::size_t>(m)][static_cast<std::size_t>(tag)]->StartAdjust(
      machine.reel_adjust[static_cast<std::size_t>(m)][static_cast<std::size_t>(tag)]);
}

void Game::OnReelAdjusted(int m, int tag) {
  Trace("reel_adjusted").Int("reel", tag);
  StartSequence(AdjustReel(m, tag + 1));
}

void Game::StopSpin() {
  if (money._win >= 1) PlaySound(sounds.winSound, 0.3f, 0);
  UpdateResult();
  if (money._win == 0) {
    flags.isSpinning = false;
    Trace("spin_end");
    ShowWaitingInterstitial();
    return;
  }
  flags.isRunLineEffect = true;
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
  SecurePrefs& prefs = host.prefs;
  money._credit = AddSaturating<std::int64_t>(money._credit, money._win);
  screen.creditNumber_game->SetNumberWithAnimation(money._credit, [this] { OnNumberAnimationEnded(); });
  screen.winNumber->SetText(FormatAmount(money._win));

  // One transaction: after a crash the spin is either wholly settled or still pending, never
  // paid without being counted.
  const std::int64_t total =
      CountInDomain<std::int64_t>(prefs.GetLong(prefkey::WIN_ALL, prefs.GetInt(prefkey::WIN_ALL, 0)), 0);
  const std::int64_t newTotal = AddSaturating<std::int64_t>(total, money._win);
  const std::array<int, REEL_SIZE> rest = RestingPositions(machine);
  {
    auto batch = prefs.Transaction();
    prefs.SetLong(prefkey::CREDIT, money._credit);
    prefs.SetLong(prefkey::WIN_ALL, newTotal);
    prefs.SetInt(prefkey::BET, money._bet);
    prefs.SetInt(prefkey::SPIN_COUNT, AddSaturating(CountInDomain(prefs.GetInt(prefkey::SPIN_COUNT), 0), 1));
    // The resting position is the stop less the nudge, taken without reduction: the strips keep
    // it inside 0..21 (a blank at index 21, the unmarked wild at 0).
    prefs.SetString(prefkey::REEL1, fmt::format("{}", fmt::join(rest, "|")));
    prefs.SetString(prefkey::PENDING_SPIN, "");
  }

  Trace("settle")
      .Int("credit", money._credit)
      .Int("win", money._win)
      .Int("type", machine.win_type[0].empty() ? 0 : machine.win_type[0][0])
      .Ints("rest", rest);

  // The score and achievement reports, after everything above is stored (only after a win, signed in).
  ReportResult(newTotal);
}

void Game::OnNumberAnimationEnded() {
  if (!flags.isSpinning) return;
  flags.isSpinning = false;
  flags.isRunLineEffect = false;
  Trace("spin_end");
  const int r = host.random.Rand(0, 100);
  const bool ask = !flags.isReview && money.spin_count > 30 && (r < 5 || (r <= 9 && money._win >= 50));
  ShowReviewAlert(ask);
  ShowWaitingInterstitial();
}

}  // namespace quintaro
