#include "reels/Reel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene/DebugLog.h"
#include "platform/scene/Image.h"

namespace quintaro {

namespace {

// Derived once, in floats, in the order the motion has always used: changing the order of these
// operations changes the last bits, and with them the step in which a cell snaps.
constexpr float TOP_SPEED = Reel::ITEM_HEIGHT / Reel::ITEM_TIME;        // ~2571.4285 units/s
constexpr float MAX_ACCEL = 2 * Reel::ITEM_HEIGHT / Reel::ITEM_TIME;    // ~5142.857 units/s^2
constexpr float BRAKE_SPEED = 2 * Reel::ITEM_HEIGHT;                    // aimed at over the last two cells
constexpr float START_SPEED = -600.0f;                                  // a short rise before the run
// 300 units/s, one cell in 0.3 s. Taken as a speed and then times the step (rather than
// dt * 90 / 0.3 left to right): in floats that gives exactly 1.5 units a step, so every cell ends a
// nudge exactly on its row instead of some stopping a few millionths short.
constexpr float ADJUST_SPEED = Reel::ITEM_HEIGHT / 0.3f;
constexpr float WRAP_Y = -3 * Reel::ITEM_HEIGHT;
constexpr float CELL_SCALE = 0.95f;

// For the speed, which is only ever stepped by a non-negative amount.
float StepSpeed(float v, float t, float d) {
  if (std::fabs(t - v) <= d) return t;
  return (t - v >= 0) ? v + d : v - d;
}

// For a cell's y. While the strip still rises at the start of a spin, d is negative and moves the
// cell away from its target, except that a cell already on its target stays there (that is what
// lets the lowest cell of a "-1" rest layout wrap in the first step).
float StepY(float v, float t, float d) {
  if (v == t) return t;
  if (d >= 0 && std::fabs(t - v) <= d) return t;
  return v + d * (t - v > 0 ? 1.0f : -1.0f);
}

float Row(int k) { return static_cast<float>(k) * Reel::ITEM_HEIGHT; }

}  // namespace

float Reel::CellY(const Item* item) { return item->GetNode().LocalPosition().y; }

void Reel::SetCellY(Item* item, float y) { item->GetNode().SetLocalPosition(Vec2{0, y}); }

void Reel::InitReel(int j, int i, std::span<const int> reel, int shift) {
  const int n = static_cast<int>(reel.size());
  // The motion reads list positions 0 to 3; a shorter strip cannot fill the window.
  if (n < 4 || shift < 0 || shift >= n) {
    LOGGER_LOG("InitReel: strip too short or shift out of range; reel left empty", &GetNode());
    return;
  }
  _machine = j;
  _index = i;
  _adjust = 0;
  items.clear();
  for (int count = 0; count < n; ++count) {
    const int p = (shift - 1 + count + n) % n;
    Node* cell = Node::Create(GetNode().Name() + "_" + std::to_string(p));
    auto* item = cell->AddComponent<Item>();
    item->SetIndex(p);
    item->SetType(reel[p]);
    auto* image = cell->AddComponent<Image>();
    image->SetSprite("Images/item_" + std::to_string(reel[p]));
    image->SetNativeSize();
    cell->SetLocalScale(CELL_SCALE);
    cell->SetLocalPosition(Vec2{0, Row(count - 1)});
    cell->SetParent(&GetNode());
    items.push_back(item);
  }
  isSpinning = false;
  isAdjusting = false;
}

void Reel::SetCallback(BrokenHandler reelBroken, ReelHandler reelStopped, ReelHandler reelAdjusted) {
  _reelBroken = std::move(reelBroken);
  _reelStopped = std::move(reelStopped);
  _reelAdjusted = std::move(reelAdjusted);
}

void Reel::SpinReel(double delay) {
  _stop = -1;
  StartSequence(StartReel(delay));
}

void Reel::StopReel(double delay, int index) { StartSequence(BreakReel(delay, index)); }

void Reel::RunEffect(int adjust) {
  if (isSpinning || isAdjusting) return;
  const int k = adjust - _adjust + 2;
  if (k < 0 || k >= StripLength()) return;
  items[k]->RunEffect();
}

void Reel::StopEffect(int adjust) {
  const int k = adjust - _adjust + 2;
  if (k < 0 || k >= StripLength()) return;
  items[k]->StopEffect();
}

void Reel::StartAdjust(int adjust) {
  if (isSpinning) return;
  _adjust = adjust;
  isAdjusting = true;
}

int Reel::PaylineIndex() const {
  if (items.empty()) return -1;
  const auto nearest = std::min_element(items.begin(), items.end(), [](const Item* a, const Item* b) {
    return std::fabs(CellY(a)) < std::fabs(CellY(b));
  });
  return (*nearest)->GetIndex();
}

Sequence Reel::StartReel(double delay) {
  co_await Wait(delay);
  StopEffect(0);
  isSpinning = true;
  speed = START_SPEED;
}

Sequence Reel::BreakReel(double delay, int index) {
  co_await Wait(delay);
  _stop = index;
  // Counted from list position 2 + _adjust: the offset of the previous nudge is still in place
  // here (it is cleared when the reel stops), so after a nudge this is one cell off the count the
  // motion itself uses. The game only uses it to pace the next reel.
  const int n = StripLength();
  const int k = 2 + _adjust;
  if (k < 0 || k >= n) co_return;
  const int gap = (index - items[k]->GetIndex() + n) % n;
  if (auto h = _reelBroken) h(gap, _machine, _index);
}

// Every cell steps toward its own row, so the column is rigid only up to rounding: cells far up the
// column round differently from the front one (a few ten-thousandths of a unit), and at top speed
// the front now and then needs an 8th step instead of 7 to reach the wrap line. The stop's snap
// puts every cell back on its row.
void Reel::MoveCells(float dt) {
  const float d = speed * dt;
  for (int k = 0; k < StripLength(); ++k) SetCellY(items[k], StepY(CellY(items[k]), Row(k - 3), d));
}

void Reel::WrapLowest() {
  Item* last = items.back();
  Item* first = items.front();
  if (CellY(first) > WRAP_Y) return;
  items.erase(items.begin());
  items.push_back(first);
  SetCellY(first, CellY(last) + ITEM_HEIGHT);
}

void Reel::FixedUpdate(float dt) {
  const int n = StripLength();
  if (n == 0) return;
  if (isSpinning) {
    const int r = _stop < 0 ? n : (_stop - items[2]->GetIndex() + n) % n;
    if (r == 0) {
      // Right after a wrap every cell is already here; between wraps this pulls the column back
      // up by the part of a cell it has travelled.
      for (int k = 0; k < n; ++k) SetCellY(items[k], Row(k - 2));
      isSpinning = false;
      _stop = -1;
      _adjust = 0;
      if (auto h = _reelStopped) h(_machine, _index);
      return;
    }
    const float target = (r == 1 || r == 2) ? BRAKE_SPEED : TOP_SPEED;
    speed = StepSpeed(speed, target, MAX_ACCEL * dt);
    MoveCells(dt);
    WrapLowest();
  } else if (isAdjusting) {
    const float d = ADJUST_SPEED * dt;
    for (int k = 0; k < n; ++k) SetCellY(items[k], StepY(CellY(items[k]), Row(k + _adjust - 2), d));
    if (CellY(items[0]) == Row(_adjust - 2)) {
      isAdjusting = false;
      if (auto h = _reelAdjusted) h(_machine, _index);
    }
  }
}

}  // namespace quintaro
