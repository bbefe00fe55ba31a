#include "engine/MachineModel.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/WinEvaluation.h"

namespace quintaro {
namespace {

TEST(MachineModel, StartsWithRestoredStopsAndNothingEvaluated) {
  const MachineModel m = MakeMachineModel({6, 16, 4});
  ASSERT_EQ(m.reel_index.size(), 1u);
  EXPECT_EQ(m.reel_index[0], (std::vector<int>{6, 16, 4}));
  ASSERT_EQ(m.reel_item.size(), 1u);
  ASSERT_EQ(m.reel_item[0].size(), 3u);
  for (const auto& window : m.reel_item[0]) EXPECT_TRUE(window.empty());
  EXPECT_EQ(m.reel_adjust[0], (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(m.win_type[0], (std::vector<int>{0}));
  ASSERT_EQ(m.win_position[0].size(), 1u);
  EXPECT_TRUE(m.win_position[0][0].empty());
  EXPECT_EQ(m.win_machine, (std::vector<int>{0}));
}

TEST(MachineModel, StripsHaveSymbolsOnEvenStopsAndTheWildFirst) {
  for (const auto& strip : REEL) {
    ASSERT_EQ(strip.size(), 22u);
    int wilds = 0;
    for (std::size_t k = 0; k < strip.size(); ++k) {
      EXPECT_EQ(strip[k] == BLANK, k % 2 == 1) << "stop " << k;
      wilds += strip[k] == WILD;
    }
    EXPECT_EQ(wilds, 1);
    EXPECT_EQ(strip[0], WILD);
  }
}

struct WindowCase {
  int reel;
  int stop;
  std::vector<int> window;  // rows 0, 1, 2
  int adjust;
};

std::ostream& operator<<(std::ostream& os, const WindowCase& c) {
  return os << "reel " << c.reel << " at stop " << c.stop;
}

class Windows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(Windows, GetItemReadsTheWindowAndItsNudge) {
  const WindowCase& c = GetParam();
  MachineModel m = MakeMachineModel({0, 0, 0});
  m.reel_index[0][c.reel] = c.stop;
  GetItem(m, 0, c.reel);
  EXPECT_EQ(m.reel_item[0][c.reel], c.window);
  EXPECT_EQ(m.reel_adjust[0][c.reel], c.adjust);
}

INSTANTIATE_TEST_SUITE_P(
    Strips, Windows,
    ::testing::Values(WindowCase{0, 0, {0, 1, 0}, 0},    // wraps to stop 21 below
                      WindowCase{0, 21, {4, 0, 1}, 0},   // wraps to stop 0 above
                      WindowCase{0, 5, {51, 0, 2}, 0},   // mark 1 below the line stays
                      WindowCase{0, 7, {2, 0, 60}, 0},   // mark 0 never moves
                      WindowCase{0, 3, {3, 0, 51}, -1},  // mark 1 above moves down
                      WindowCase{2, 5, {4, 0, 73}, -1},  // mark 3 above moves down
                      WindowCase{1, 7, {50, 0, 2}, 0},
                      WindowCase{1, 19, {53, 0, 2}, +1},  // mark 3 below moves up
                      WindowCase{1, 11, {62, 0, 4}, +1},  // mark 2 below moves up
                      WindowCase{2, 15, {61, 0, 52}, 0},  // mark 1 below, mark 2 above: neither moves
                      WindowCase{2, 17, {52, 0, 3}, +1}));

TEST(NudgeOffset, OnlyCodesFromElevenUpCarryAMark) {
  // 1..3 equal mark values, but a single-digit code never moves.
  EXPECT_EQ(NudgeOffset(2, 0), 0);
  EXPECT_EQ(NudgeOffset(3, 3), 0);
  EXPECT_EQ(NudgeOffset(0, 1), 0);
  EXPECT_EQ(NudgeOffset(0, 3), 0);
  // When both neighbours could move, the one below wins.
  EXPECT_EQ(NudgeOffset(72, 71), +1);
  EXPECT_EQ(NudgeOffset(53, 63), +1);
  EXPECT_EQ(NudgeOffset(51, 71), -1);
  EXPECT_EQ(NudgeOffset(-7, 1000), 0);
}

TEST(MachineModel, EveryRestingPositionStaysOnTheStrip) {
  // Settlement stores stop - adjust without reducing it; the strips keep it within 0..21.
  MachineModel m = MakeMachineModel({0, 0, 0});
  for (int r = 0; r < REEL_SIZE; ++r) {
    for (int k = 0; k < StripLength(r); ++k) {
      m.reel_index[0][r] = k;
      GetItem(m, 0, r);
      const int resting = k - m.reel_adjust[0][r];
      EXPECT_GE(resting, 0) << "reel " << r << " stop " << k;
      EXPECT_LT(resting, StripLength(r)) << "reel " << r << " stop " << k;
      // A nudge always brings a marked bar over a blank resting on the line.
      if (m.reel_adjust[0][r] != 0) {
        EXPECT_EQ(m.reel_item[0][r][1], BLANK) << "reel " << r << " stop " << k;
      }
    }
  }
}

}  // namespace
}  // namespace quintaro
