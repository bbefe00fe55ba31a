#include "engine/Fairness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/OutcomeDecision.h"

namespace quintaro {
namespace {

TEST(Fairness, TheBreaksDistributionIsWhatTheGamesDecisionGives) {
  // Every stop triple through DecideSpin for a spin that is not lucky (credit 5000, 50 spins
  // settled, the lucky draw 999), once with the break's draw failing (99) and once striking (0)
  // on each reel: the cases weigh 30 draws of 100 for the first and 70 / 3 for each of the others.
  for (int bet = 1; bet <= MAXBET; ++bet) {
    TypeCounts cases{};
    for (int a = 0; a < 22; ++a) {
      for (int b = 0; b < 22; ++b) {
        for (int c = 0; c < 22; ++c) {
          auto decide = [&](std::initializer_list<int> break_draws) {
            ScriptedRandom random{999, a, b, c};
            for (int d : break_draws) random.Push(d);
            int lucky_timer = 0;
            const OutcomeDecision o = DecideSpin(bet, 5000, 50, lucky_timer, random).outcome;
            EXPECT_FALSE(o.lucky);
            return std::pair{static_cast<std::size_t>(WinTypeSlot(o.type)), random.Remaining()};
          };
          const auto [slot, left] = decide({99});
          if (left == 1) {  // the break's draw was never made: its test did not hold
            cases[slot] += 300;
            continue;
          }
          cases[slot] += 90;
          for (int r = 0; r < REEL_SIZE; ++r) cases[decide({0, r}).first] += 70;
        }
      }
    }
    EXPECT_EQ(UnluckyTypeCases(bet), cases) << "bet " << bet;
    std::int64_t total = 0;
    for (auto n : cases) total += n;
    EXPECT_EQ(total, UNLUCKY_CASES);
  }
  EXPECT_DOUBLE_EQ(BreakProbability(), 0.7);
}

TEST(Fairness, AFairRunPassesEveryTestAndTheyAreTheListedOnes) {
  const SimulationResult r = Simulate({2, 600'000, 3, 2});
  const std::vector<FairnessTest> tests = ShapedSpinTests(r.tally, 2);
  ASSERT_EQ(tests.size(), 6u);
  EXPECT_EQ(tests[0].name, "reel 1 stops");
  EXPECT_EQ(tests[0].df, 21);
  EXPECT_EQ(tests[0].sample, 600'000);
  EXPECT_EQ(tests[3].sample, r.tally.lucky);
  EXPECT_EQ(tests[4].sample, r.tally.spins - r.tally.lucky);
  EXPECT_EQ(tests[5].kind, "binomial");
  EXPECT_EQ(tests[5].sample, r.tally.break_chances);
  for (const FairnessTest& t : tests) EXPECT_GT(t.p, 1e-4) << t.name;

  // Lucky spins' types held to the break's distribution instead would be far off.
  SimulationTally swapped = r.tally;
  for (std::size_t s = 0; s < swapped.counts.size(); ++s) swapped.lucky_counts[s] = r.tally.counts[s] - r.tally.lucky_counts[s];
  EXPECT_LT(ShapedSpinTests(swapped, 2)[3].p, 1e-10);
}

TEST(Fairness, StreamsAreTheGeneratorsOwnOutput) {
  GameRandom a(99), b(99);
  std::vector<std::uint8_t> raw(16);
  RawStream(a, raw);
  for (int w = 0; w < 2; ++w) {
    const std::uint64_t word = b.Next();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(raw[static_cast<std::size_t>(8 * w + k)], (word >> (8 * k)) & 0xff);
  }
  std::vector<std::uint8_t> bounded(1000);
  BoundedStream(a, bounded);
  for (std::uint8_t v : bounded) EXPECT_EQ(v, b.Below(256));
}

}  // namespace
}  // namespace quintaro
