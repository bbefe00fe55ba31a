// One reel column: turns a reel strip into a column of symbol cells, spins it downward, brings it
// to rest with a chosen strip index exactly on the payline (y = 0 of the reel's node), and
// performs the one-cell nudge afterwards.
//
// The reel knows nothing of bets, outcomes or the game: it is told when to start, where and when
// to stop and which way to nudge, and it reports progress only through its three handlers. All
// motion happens in fixed steps, in single-precision floats, so a headless run and a window
// replay the same positions step for step.
//
// The cell list keeps strip order: if items[0] carries strip index s, items[k] carries
// (s + k) mod N. Spinning only ever moves items[0] to the back, which keeps that order, and lower
// list positions are always lower on the screen.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/scene/Sequence.h"
#include "reels/Item.h"

namespace quintaro {

class Reel : public Component {
 public:
  static constexpr float ITEM_HEIGHT = 90.0f;  // vertical pitch of the cells
  static constexpr float ITEM_TIME = 0.035f;   // seconds to pass one cell at top speed

  using BrokenHandler = std::function<void(int gap, int machine, int tag)>;
  using ReelHandler = std::function<void(int machine, int tag)>;

  // j: machine number, i: reel number (the `tag` of every report), reel: the strip's symbol
  // codes, shift: strip index shown on the payline (0 <= shift < reel.size()). Once, after the
  // reel's node has been created and named: the cells are named after it.
  void InitReel(int j, int i, std::span<const int> reel, int shift);

  // Empty handlers are allowed and simply not called. The handlers run inside the reel's own
  // processing and may call back into this reel.
  void SetCallback(BrokenHandler reelBroken, ReelHandler reelStopped, ReelHandler reelAdjusted);

  // Forgets any stop request now; starts spinning `delay` seconds later.
  void SpinReel(double delay);
  // After `delay` seconds: asks to come to rest with `index` on the payline and reports the gap.
  void StopReel(double delay, int index);
  // Glow / un-glow the cell `adjust` pitches from the payline of a rest layout after a stop
  // (-1 below, 0 on, +1 above). RunEffect is ignored while spinning or nudging.
  void RunEffect(int adjust);
  void StopEffect(int adjust);
  // Nudges one cell: +1 brings the symbol below the payline onto it, -1 the one above, 0 ends at
  // once. Ignored while spinning.
  void StartAdjust(int adjust);

  void FixedUpdate(float dt) override;

  // Read access for the game's trace and for tests.
  int GetMachine() const { return _machine; }
  int GetTag() const { return _index; }
  int GetStop() const { return _stop; }      // -1 while no stop is requested
  int GetAdjust() const { return _adjust; }  // offset of the present rest layout
  // Strip index of the cell nearest the payline (the one on it whenever the reel is at rest).
  int PaylineIndex() const;

  bool isSpinning = false;
  bool isAdjusting = false;
  float speed = 0;  // units per second; positive moves the cells down
  // The cells, in list order. Owned by the reel's node (each cell's node is a child of it).
  std::vector<Item*> items;

 private:
  Sequence StartReel(double delay);
  Sequence BreakReel(double delay, int index);
  void MoveCells(float dt);
  void WrapLowest();
  int StripLength() const { return static_cast<int>(items.size()); }
  static float CellY(const Item* item);
  static void SetCellY(Item* item, float y);

  int _machine = 0;
  int _index = 0;
  int _stop = -1;
  int _adjust = 0;
  BrokenHandler _reelBroken;
  ReelHandler _reelStopped;
  ReelHandler _reelAdjusted;
};

}  // namespace quintaro
