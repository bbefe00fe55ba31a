#include "engine/WinEvaluation.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace quintaro {
namespace {

// A machine whose three reels show a, b, c on the payline with no nudge.
MachineModel ShowOnPayline(int a, int b, int c) {
  MachineModel m = MakeMachineModel({0, 0, 0});
  m.reel_item[0] = {{0, a, 0}, {0, b, 0}, {0, c, 0}};
  m.reel_adjust[0] = {0, 0, 0};
  return m;
}

struct LineCase {
  int a, b, c;
  int bet;
  int type;
  int win;
  std::vector<int> positions;
};

std::ostream& operator<<(std::ostream& os, const LineCase& c) {
  return os << "(" << c.a << ", " << c.b << ", " << c.c << ") at bet " << c.bet;
}

class PayTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(PayTable, GetWinFindsTheFirstRuleThatHolds) {
  const LineCase& c = GetParam();
  MachineModel m = ShowOnPayline(c.a, c.b, c.c);
  GetWin(m, 0, c.bet);
  EXPECT_EQ(m.win_type[0], std::vector<int>{c.type});
  EXPECT_EQ(m.win_machine[0], c.win);
  ASSERT_EQ(m.win_position[0].size(), 1u);
  EXPECT_EQ(m.win_position[0][0], c.positions);
}

const std::vector<int> kAll = {1, 1, 1};
const std::vector<int> kNone = {-1, -1, -1};

INSTANTIATE_TEST_SUITE_P(
    Rules, PayTable,
    ::testing::Values(
        LineCase{1, 1, 1, 1, 1, 2000, kAll}, LineCase{1, 1, 1, 2, 1, 4000, kAll}, LineCase{1, 1, 1, 3, 1, 10000, kAll},
        LineCase{2, 3, 4, 1, 2, 400, kAll}, LineCase{2, 3, 4, 2, 2, 800, kAll}, LineCase{2, 3, 4, 3, 2, 1199, kAll},
        // The wild fills a missing colour, and the colour sequence comes before same-colour sevens.
        LineCase{1, 3, 4, 1, 2, 400, kAll}, LineCase{1, 1, 4, 1, 2, 400, kAll},
        LineCase{1, 1, 2, 1, 3, 200, kAll}, LineCase{1, 1, 3, 1, 4, 150, kAll}, LineCase{4, 4, 1, 1, 5, 100, kAll},
        LineCase{4, 3, 2, 1, 6, 50, kAll},  // all sevens, wrong order for the colour sequence
        LineCase{1, 1, 50, 1, 7, 50, kAll}, LineCase{70, 1, 50, 1, 7, 50, kAll}, LineCase{70, 60, 50, 1, 7, 50, kAll},
        LineCase{73, 62, 51, 3, 7, 150, kAll},  // marks play no part in the pay
        LineCase{1, 50, 50, 1, 8, 40, kAll}, LineCase{1, 1, 60, 1, 9, 25, kAll}, LineCase{2, 60, 4, 1, 10, 20, kAll},
        LineCase{1, 1, 70, 1, 11, 10, kAll}, LineCase{72, 71, 70, 3, 11, 30, kAll},
        LineCase{50, 60, 70, 1, 12, 5, kAll},  // bars of all colours in the reverse order
        LineCase{70, 70, 2, 1, 14, 2, kAll}, LineCase{60, 3, 3, 1, 15, 2, kAll}, LineCase{50, 4, 53, 1, 16, 2, kAll},
        LineCase{1, 1, 0, 1, 13, 5, {1, 1, -1}}, LineCase{1, 0, 1, 1, 13, 5, {1, -1, 1}},
        LineCase{0, 1, 1, 2, 13, 10, {-1, 1, 1}}, LineCase{1, 2, 0, 1, 17, 2, {1, -1, -1}},
        LineCase{0, 0, 1, 3, 17, 6, {-1, -1, 1}}, LineCase{0, 0, 0, 1, 18, 1, kAll}, LineCase{0, 0, 0, 3, 18, 3, kAll},
        LineCase{2, 2, 0, 1, NO_WIN, 0, kNone}, LineCase{60, 0, 60, 3, NO_WIN, 0, kNone},
        LineCase{99, 99, 99, 1, NO_WIN, 0, kNone}));  // a code of no class pays nothing

TEST(GetWin, ReplacesEveryEarlierResult) {
  MachineModel m = ShowOnPayline(1, 1, 0);
  m.win_position[0] = {{9, 9, 9, 9}, {9}};
  m.win_type[0] = {7, 7};
  m.win_machine[0] = 12345;
  GetWin(m, 0, 1);
  EXPECT_EQ(m.win_position[0], (std::vector<std::vector<int>>{{1, 1, -1}}));
  EXPECT_EQ(m.win_type[0], std::vector<int>{13});
  EXPECT_EQ(m.win_machine[0], 5);
}

TEST(GetWin, TakesTheSymbolTheNudgeBringsOntoTheLine) {
  // Reel 1 at stop 19 shows (53, 0, 2) and moves up, reel 2 at stop 5 shows (4, 0, 73) and moves
  // down: the line reads blue bar, blue bar, red bar, not blank, blank, blank.
  MachineModel m = MakeMachineModel({0, 19, 5});
  m.reel_index[0][0] = 14;  // (0, 50, 0): blue bar on the line
  for (int r = 0; r < REEL_SIZE; ++r) GetItem(m, 0, r);
  GetWin(m, 0, 1);
  EXPECT_EQ(m.win_type[0][0], 12);  // any bar: 50, 53, 73
  EXPECT_EQ(m.win_machine[0], 5);
}

TEST(GetWin, FullCycleGivesTheMachinesCounts) {
  const std::map<int, int> expected = {{1, 1},    {2, 7},    {3, 10},  {4, 16},   {5, 16},   {6, 130},   {7, 35},
                                       {8, 76},   {9, 57},   {10, 37}, {11, 57},  {12, 874}, {13, 21},   {14, 73},
                                       {15, 91},  {16, 113}, {17, 897}, {18, 343}, {NO_WIN, 7794}};
  for (int bet = 1; bet <= MAXBET; ++bet) {
    MachineModel m = MakeMachineModel({0, 0, 0});
    std::map<int, int> counts;
    for (int a = 0; a < StripLength(0); ++a) {
      for (int b = 0; b < StripLength(1); ++b) {
        for (int c = 0; c < StripLength(2); ++c) {
          m.reel_index[0] = {a, b, c};
          for (int r = 0; r < REEL_SIZE; ++r) GetItem(m, 0, r);
          GetWin(m, 0, bet);
          ++counts[m.win_type[0][0]];
          EXPECT_EQ(m.win_machine[0], WinAmount(m.win_type[0][0], bet));
        }
      }
    }
    EXPECT_EQ(counts, expected) << "bet " << bet;
  }
}

TEST(WinTypes, LabelsAndSlotsCoverEveryType) {
  for (int slot = 0; slot < WIN_TYPE_COUNT; ++slot) {
    const int type = WIN_TYPES[static_cast<std::size_t>(slot)];
    EXPECT_EQ(WinTypeSlot(type), slot);
    EXPECT_FALSE(WinTypeLabel(type).empty()) << type;
  }
  EXPECT_EQ(WinTypeSlot(0), -1);
  EXPECT_EQ(WinTypeSlot(19), -1);
  EXPECT_EQ(WinTypeLabel(13), "two wilds");
  EXPECT_EQ(WinAmount(0, 1), 0);
  EXPECT_EQ(WinAmount(NO_WIN, 3), 0);
}

}  // namespace
}  // namespace quintaro
