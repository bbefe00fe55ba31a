#include "engine/OutcomeDecision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <ostream>
#include <utility>
#include <vector>

#include "engine/WinEvaluation.h"
#include "engine/Random.h"

namespace quintaro {
namespace {

using Range = std::pair<int, int>;

// Scripted draws, like ScriptedRandom, that also keep the range of every draw asked for, so a test
// checks the order and the bounds. A draw off the script or out of its range fails the test
// rather than aborting the run.
class DrawLog final : public Random {
 public:
  DrawLog(std::initializer_list<int> values) : script_(values) {}
  explicit DrawLog(const std::vector<int>& values) : script_(values.begin(), values.end()) {}
  int Rand(int min, int max) override {
    ranges.emplace_back(min, max);
    if (script_.empty()) {
      ADD_FAILURE() << "unscripted draw " << ranges.size() << " of [" << min << ", " << max << ")";
      return min;
    }
    const int v = script_.front();
    script_.pop_front();
    if (v < min || v >= max) {
      ADD_FAILURE() << "draw " << ranges.size() << " of [" << min << ", " << max << ") scripted as " << v;
      return min;
    }
    return v;
  }
  std::size_t Left() const { return script_.size(); }
  std::vector<Range> ranges;

 private:
  std::deque<int> script_;
};

const Range kStop{0, 22};
// Stops (1, 1, 1) put blanks on every line: three blanks pay the bet back, never enough to break.
constexpr int kBlanks[] = {1, 1, 1};

struct LuckCase {
  const char* name;
  int bet;
  std::int64_t credit;  // after the bet
  int spin_count;
  int timer_before;
  std::vector<int> lucky_draws;  // values for the lucky-mode draws, in order
  std::vector<Range> lucky_ranges;
  bool lucky;
  int timer_after;
};

std::ostream& operator<<(std::ostream& os, const LuckCase& c) { return os << c.name; }

class LuckyMode : public ::testing::TestWithParam<LuckCase> {};

TEST_P(LuckyMode, DrawsInOrderAndDecides) {
  const LuckCase& c = GetParam();
  std::vector<int> script = c.lucky_draws;
  script.insert(script.end(), std::begin(kBlanks), std::end(kBlanks));
  DrawLog random(script);

  MachineModel m = MakeMachineModel({6, 16, 4});
  int timer = c.timer_before;
  const OutcomeDecision o = DecideOutcome(m, c.bet, c.credit, c.spin_count, timer, random);

  std::vector<Range> expected = c.lucky_ranges;
  expected.insert(expected.end(), {kStop, kStop, kStop});
  EXPECT_EQ(random.ranges, expected);
  EXPECT_EQ(random.Left(), 0u);
  EXPECT_EQ(o.lucky, c.lucky);
  EXPECT_EQ(o.luck, c.lucky ? 80 : 30);
  EXPECT_EQ(timer, c.timer_after);
  EXPECT_EQ(o.type, 18);
  EXPECT_EQ(o.win, c.bet);
  EXPECT_FALSE(o.broken);
}

const Range kLuckyRun{7, 15};
const Range kHundred{0, 100};
const Range kThousand{0, 1000};

INSTANTIATE_TEST_SUITE_P(
    Branches, LuckyMode,
    ::testing::Values(
        LuckCase{"run_goes_on", 1, 100, 10, 5, {}, {}, true, 4},
        LuckCase{"last_spin_of_a_run", 1, 100, 10, 1, {}, {}, true, 0},
        LuckCase{"first_spin_ever_short_run", 1, 299, 0, 0, {7}, {kLuckyRun}, true, 6},
        LuckCase{"first_spin_ever_long_run", 3, 297, 0, 0, {14}, {kLuckyRun}, true, 13},
        LuckCase{"credit_below_ten_bets", 3, 29, 500, 0, {9}, {kLuckyRun}, true, 8},
        LuckCase{"credit_of_ten_bets_is_not_forced", 3, 30, 500, 0, {4, 9}, {kThousand, kLuckyRun}, true, 8},
        LuckCase{"new_player_one_in_five_hits", 1, 999, 49, 0, {19, 7}, {kHundred, kLuckyRun}, true, 6},
        LuckCase{"new_player_then_five_in_thousand", 1, 999, 49, 0, {20, 4, 7}, {kHundred, kThousand, kLuckyRun},
                 true, 6},
        LuckCase{"new_player_both_miss", 1, 999, 49, 0, {20, 5}, {kHundred, kThousand}, false, 0},
        LuckCase{"fifty_spins_only_five_in_thousand", 1, 999, 50, 0, {4, 7}, {kThousand, kLuckyRun}, true, 6},
        LuckCase{"fifty_spins_miss", 1, 999, 50, 0, {5}, {kThousand}, false, 0},
        LuckCase{"new_player_rich_skips_one_in_five", 1, 1000, 10, 0, {3, 7}, {kThousand, kLuckyRun}, true, 6},
        LuckCase{"below_five_thousand_four_in_thousand", 3, 4997, 100, 0, {3, 7}, {kThousand, kLuckyRun}, true, 6},
        LuckCase{"below_five_thousand_miss", 3, 4997, 100, 0, {4}, {kThousand}, false, 0},
        LuckCase{"five_thousand_three_in_thousand", 3, 5000, 100, 0, {2, 7}, {kThousand, kLuckyRun}, true, 6},
        LuckCase{"five_thousand_miss", 3, 5000, 100, 0, {3}, {kThousand}, false, 0},
        LuckCase{"spent_timer_below_zero_is_kept", 1, 100000, 100, -2, {999}, {kThousand}, false, -2}));

// A player who is neither new nor short of credit: one lucky draw, and 999 keeps the spin plain.
constexpr std::int64_t kRich = 100000;
constexpr int kOld = 100;

struct Spin {
  MachineModel model = MakeMachineModel({6, 16, 4});
  int timer = 0;
  OutcomeDecision Decide(int bet, Random& random, std::int64_t credit = kRich) {
    return DecideOutcome(model, bet, credit, kOld, timer, random);
  }
};

TEST(BigWinBreak, ExactlyTenBetsIsNeverBrokenAndMakesNoDraw) {
  for (int bet = 1; bet <= MAXBET; ++bet) {
    DrawLog random{999, 18, 14, 20};  // triple red bar pays 10 x bet
    Spin spin;
    const OutcomeDecision o = spin.Decide(bet, random);
    EXPECT_EQ(o.type, 11);
    EXPECT_EQ(o.win, 10 * bet);
    EXPECT_FALSE(o.broken);
    EXPECT_EQ(random.ranges.size(), 4u) << "bet " << bet;
  }
}

TEST(BigWinBreak, MoreThanTenBetsIsBrokenBelowSeventy) {
  // Stops (6, 10, 4) read red seven, white bar, blue seven: red white blue, 20 x bet. The break
  // draws 69 and then reel 1, whose white bar (mark 2) sits on the line: it moves two stops up,
  // which brings a blue seven onto the line. The new outcome stands even though it pays more.
  DrawLog random{999, 6, 10, 4, 69, 1};
  Spin spin;
  const OutcomeDecision o = spin.Decide(2, random);
  EXPECT_EQ(random.ranges, (std::vector<Range>{kThousand, kStop, kStop, kStop, kHundred, {0, 3}}));
  EXPECT_TRUE(o.broken);
  EXPECT_EQ(o.broken_reel, 1);
  EXPECT_EQ(o.drawn_stops, (std::array<int, 3>{6, 10, 4}));
  EXPECT_EQ(spin.model.reel_index[0], (std::vector<int>{6, 12, 4}));
  EXPECT_EQ(spin.model.reel_item[0][1], (std::vector<int>{0, 4, 0}));
  EXPECT_EQ(o.type, 6);  // red, blue, blue seven: triple 7
  EXPECT_EQ(o.win, 100);
  EXPECT_EQ(spin.model.win_machine[0], 100);
}

TEST(BigWinBreak, SeventyAndAboveLeavesTheWin) {
  DrawLog random{999, 6, 10, 4, 70};
  Spin spin;
  const OutcomeDecision o = spin.Decide(1, random);
  EXPECT_FALSE(o.broken);
  EXPECT_EQ(o.broken_reel, -1);
  EXPECT_EQ(o.type, 10);
  EXPECT_EQ(o.win, 20);
  EXPECT_EQ(random.Left(), 0u);
}

TEST(BigWinBreak, NeverInALuckySpin) {
  DrawLog random{0, 0, 0};  // triple wild, in a run of lucky mode: no break draw at all
  Spin spin;
  spin.timer = 3;
  const OutcomeDecision o = spin.Decide(3, random);
  EXPECT_TRUE(o.lucky);
  EXPECT_FALSE(o.broken);
  EXPECT_EQ(o.type, 1);
  EXPECT_EQ(o.win, 10000);
  EXPECT_EQ(random.ranges.size(), 3u);
}

TEST(DecideOutcome, LeavesTheModelGetItemAndGetWinGiveForItsFinalStops) {
  // Seeded spins of a player who is neither new nor short of credit, so lucky runs and breaks both
  // occur: whatever the path, the arrays left behind are those of the final stops, read afresh.
  GameRandom random(77);
  Spin spin;
  int breaks = 0;
  for (int i = 0; i < 5000; ++i) {
    const int bet = i % MAXBET + 1;
    const OutcomeDecision o = spin.Decide(bet, random);
    breaks += o.broken;
    MachineModel fresh = MakeMachineModel({0, 0, 0});
    fresh.reel_index = spin.model.reel_index;
    for (int r = 0; r < REEL_SIZE; ++r) GetItem(fresh, 0, r);
    GetWin(fresh, 0, bet);
    ASSERT_EQ(spin.model.reel_item, fresh.reel_item) << "spin " << i;
    ASSERT_EQ(spin.model.reel_adjust, fresh.reel_adjust) << "spin " << i;
    ASSERT_EQ(spin.model.win_type, fresh.win_type) << "spin " << i;
    ASSERT_EQ(spin.model.win_position, fresh.win_position) << "spin " << i;
    ASSERT_EQ(spin.model.win_machine, fresh.win_machine) << "spin " << i;
    ASSERT_EQ(o.win, fresh.win_machine[0]);
    ASSERT_EQ(o.type, fresh.win_type[0][0]);
  }
  EXPECT_GT(breaks, 20);
}

struct BreakCase {
  const char* rule;
  int reel;
  int stop;
  int moved_to;
};

std::ostream& operator<<(std::ostream& os, const BreakCase& c) { return os << c.rule; }

class BreakRules : public ::testing::TestWithParam<BreakCase> {};

// The symbol that would have reached the line is d, at strip position stop - adjust. After the
// move, whatever reaches the line comes from another strip position.
TEST_P(BreakRules, MovesTheReelSoItsSymbolCannotComeBack) {
  const BreakCase& c = GetParam();
  MachineModel m = MakeMachineModel({0, 0, 0});
  m.reel_index[0][c.reel] = c.stop;
  GetItem(m, 0, c.reel);
  const int on_line_before = c.stop - m.reel_adjust[0][c.reel];
  const int moved = BrokenStop(m, 0, c.reel);
  EXPECT_EQ(moved, c.moved_to);
  m.reel_index[0][c.reel] = moved;
  GetItem(m, 0, c.reel);
  EXPECT_NE(moved - m.reel_adjust[0][c.reel], on_line_before);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BreakRules,
    ::testing::Values(BreakCase{"mark_3_nudging_down_moves_one_down", 2, 5, 4},
                      BreakCase{"mark_3_nudging_up_moves_one_up", 1, 19, 20},
                      BreakCase{"mark_3_on_the_line_moves_two_up", 2, 6, 8},
                      BreakCase{"mark_1_nudging_down_moves_two_up", 0, 3, 5},
                      BreakCase{"mark_2_nudging_up_moves_two_down", 1, 11, 9},
                      BreakCase{"mark_1_on_the_line_moves_one_up", 0, 4, 5},
                      BreakCase{"mark_2_on_the_line_moves_two_up", 1, 10, 12},
                      BreakCase{"seven_moves_one_down", 0, 6, 5},
                      BreakCase{"unmarked_bar_moves_one_down", 0, 8, 7},
                      BreakCase{"wild_at_stop_0_wraps_to_21", 0, 0, 21}));

TEST(BreakRules, NoStopOfAnyReelLetsItsSymbolBack) {
  MachineModel m = MakeMachineModel({0, 0, 0});
  for (int r = 0; r < REEL_SIZE; ++r) {
    for (int k = 0; k < StripLength(r); ++k) {
      m.reel_index[0][r] = k;
      GetItem(m, 0, r);
      const int before = k - m.reel_adjust[0][r];
      const int moved = BrokenStop(m, 0, r);
      ASSERT_GE(moved, 0);
      ASSERT_LT(moved, StripLength(r));
      m.reel_index[0][r] = moved;
      GetItem(m, 0, r);
      const int after = (moved - m.reel_adjust[0][r] + StripLength(r)) % StripLength(r);
      EXPECT_NE(after, before) << "reel " << r << " stop " << k;
    }
  }
}

TEST(BetRules, BetOneCyclesAndMaxBetIsWhatTheCreditAffords) {
  EXPECT_EQ(NextBet(1), 2);
  EXPECT_EQ(NextBet(2), 3);
  EXPECT_EQ(NextBet(3), 1);
  EXPECT_EQ(MaxBet(1), 1);
  EXPECT_EQ(MaxBet(2), 2);
  EXPECT_EQ(MaxBet(3), 3);
  EXPECT_EQ(MaxBet(5'000'000'000LL), 3);
}

TEST(BetRules, ASpinNeedsACreditThatCoversTheBet) {
  EXPECT_FALSE(CanSpin(0, 1));
  EXPECT_FALSE(CanSpin(-5, 1));
  EXPECT_FALSE(CanSpin(2, 3));
  EXPECT_TRUE(CanSpin(3, 3));
  EXPECT_TRUE(CanSpin(1, 1));
  EXPECT_TRUE(CanSpin(5'000'000'000LL, 3));
}

TEST(DecideOutcome, LuckySpinsDrawEveryStopCombinationAlike) {
  // A spin in lucky mode is never shaped, so its return is the bare machine's. 200,000 seeded
  // spins put the mean within 4 standard deviations of the exact 31,991 / 10,648 at bet 1.
  GameRandom random(2024);
  MachineModel m = MakeMachineModel({6, 16, 4});
  constexpr int kSpins = 200'000;
  double sum = 0;
  for (int i = 0; i < kSpins; ++i) {
    int timer = 2;
    sum += DecideOutcome(m, 1, kRich, kOld, timer, random).win;
  }
  const double exact = 31991.0 / 10648.0;
  const double stddev = 24.8238;  // of the bare machine's return per spin
  EXPECT_NEAR(sum / kSpins, exact, 4 * stddev / std::sqrt(kSpins));
}

}  // namespace
}  // namespace quintaro
