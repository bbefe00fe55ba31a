#include "engine/PendingSpin.h"

#include <gtest/gtest.h>

namespace quintaro {
namespace {

// The outcome the machine gives at these stops and bet.
PendingSpin Decided(std::array<int, REEL_SIZE> stops, int bet) {
  const MachineModel m = SettledModel({stops, 0, 0, bet});
  return {stops, m.win_type[0][0], m.win_machine[0], bet};
}

TEST(PendingSpin, ARecordReadsBackOnlyWhenItsStopsGiveItsOutcome) {
  const PendingSpin win = Decided({6, 8, 12}, 3);  // a red seven on each reel
  ASSERT_GT(win.win, 0);
  const std::string text = FormatPendingSpin(win);
  const auto back = ParsePendingSpin(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->stops, win.stops);
  EXPECT_EQ(back->type, win.type);
  EXPECT_EQ(back->win, win.win);
  EXPECT_EQ(back->bet, 3);

  const std::string s = std::to_string(win.type), w = std::to_string(win.win);
  const char* const rejected[] = {"", "6|8|12", "6|8|12|x|1|3", "6|8|12|100|0|3|", "|6|8|12|100|0|3",
                                  "22|8|12|100|0|3", "-1|8|12|100|0|3", "6|8|12|100|0|0", "6|8|12|100|0|4"};
  for (const char* t : rejected) EXPECT_FALSE(ParsePendingSpin(t)) << t;
  // The outcome does not follow from the stops: more win, another type, another bet.
  EXPECT_FALSE(ParsePendingSpin("6|8|12|" + s + "|" + std::to_string(win.win * 10) + "|3"));
  EXPECT_FALSE(ParsePendingSpin("6|8|12|100|" + w + "|3"));
  EXPECT_FALSE(ParsePendingSpin("6|8|12|" + s + "|" + w + "|1"));
}

TEST(PendingSpin, RestsWhereTheNudgeLeavesEachReel) {
  // Reel 1 stops at 19 with the marked bar 53 below the payline: it nudges up and rests at 18.
  const MachineModel m = SettledModel({{6, 19, 4}, 0, 0, 1});
  EXPECT_EQ(RestingPositions(m), (std::array<int, REEL_SIZE>{6, 18, 4}));
}

}  // namespace
}  // namespace quintaro
