#include "engine/ParSheet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quintaro {
namespace {

TEST(ExactPar, CountsAndReturnAtEveryBet) {
  const TypeCounts counts = {1, 7, 10, 16, 16, 130, 35, 76, 57, 37, 57, 874, 21, 73, 91, 113, 897, 343, 7794};
  // Bet 3 pays 10,000 rather than 6,000 for the triple wild and 1,199 rather than 1,200 for the
  // colour sequence of sevens.
  const std::int64_t paid[] = {31991, 2 * 31991, 3 * 31991 - 6000 + 10000 - 7 * 1200 + 7 * 1199};
  for (int bet = 1; bet <= MAXBET; ++bet) {
    const ExactPar p = ComputeExactPar(bet);
    EXPECT_EQ(p.counts, counts) << "bet " << bet;
    EXPECT_EQ(p.combinations, 22 * 22 * 22);
    EXPECT_EQ(p.total_paid, paid[bet - 1]) << "bet " << bet;
    EXPECT_DOUBLE_EQ(p.rtp, static_cast<double>(paid[bet - 1]) / (10648.0 * bet));
    EXPECT_DOUBLE_EQ(p.hit_frequency, (10648.0 - 7794.0) / 10648.0);

    double mean_square = 0;
    for (int slot = 0; slot < WIN_TYPE_COUNT; ++slot) {
      const double x = static_cast<double>(WinAmount(WIN_TYPES[static_cast<std::size_t>(slot)], bet)) / bet;
      mean_square += static_cast<double>(counts[static_cast<std::size_t>(slot)]) * x * x / 10648.0;
    }
    EXPECT_NEAR(p.stddev, std::sqrt(mean_square - p.rtp * p.rtp), 1e-9);
  }
}

TEST(Simulation, SameSeedAndThreadsGiveTheSameFigures) {
  const SimulationResult a = Simulate({2, 30'000, 11, 3});
  const SimulationResult b = Simulate({2, 30'000, 11, 3});
  EXPECT_EQ(a.tally.counts, b.tally.counts);
  EXPECT_EQ(a.tally.paid, b.tally.paid);
  EXPECT_EQ(a.tally.lucky, b.tally.lucky);
  EXPECT_EQ(a.tally.broken, b.tally.broken);
  EXPECT_EQ(a.rtp_ci95_low, b.rtp_ci95_low);

  const SimulationResult other_seed = Simulate({2, 30'000, 12, 3});
  EXPECT_NE(a.tally.counts, other_seed.tally.counts);
}

TEST(Simulation, ThreadsShareTheSpinsAndEachPlaysItsOwnStream) {
  const SimulationResult r = Simulate({1, 10'001, 5, 4});
  std::int64_t counted = 0;
  for (auto c : r.tally.counts) counted += c;
  EXPECT_EQ(r.tally.spins, 10'001);
  EXPECT_EQ(counted, 10'001);
  EXPECT_EQ(r.tally.staked, 10'001);

  // One thread alone plays the same stream as thread 0 of a larger run.
  GameRandom random(StreamSeed(5, 0));
  ShapedPlayer player(1);
  player.Play(2'501, random);  // 10,001 spins over 4 threads: thread 0 takes 2,501
  const SimulationResult alone = Simulate({1, 2'501, 5, 1});
  EXPECT_EQ(alone.tally.counts, player.Tally().counts);
  EXPECT_NE(StreamSeed(5, 0), StreamSeed(5, 1));
  EXPECT_NE(StreamSeed(5, 1), StreamSeed(6, 0));
}

TEST(Simulation, ANewPlayerStartsLuckyAndIsCarriedByTheDailyReward) {
  // Every spin of a player at bet 3 who never wins costs 3; with the daily reward the player
  // never stops. The first spin is always lucky.
  GameRandom random(3);
  ShapedPlayer player(3);
  player.Play(1, random);
  EXPECT_EQ(player.Tally().lucky, 1);
  player.Play(20'000, random);
  EXPECT_EQ(player.Tally().spins, 20'001);
  EXPECT_GE(player.Credit(), 0);
  EXPECT_GT(player.Tally().broken, 0);
}

TEST(Simulation, ShapingBreaksBigWinsButKeepsSmallOnes) {
  const SimulationResult r = Simulate({1, 400'000, 9, 2});
  const ExactPar exact = ComputeExactPar(1);
  const auto share = [&](int type) {
    return static_cast<double>(r.tally.counts[static_cast<std::size_t>(WinTypeSlot(type))]) /
           static_cast<double>(r.tally.spins);
  };
  const auto exact_share = [&](int type) {
    return static_cast<double>(exact.counts[static_cast<std::size_t>(WinTypeSlot(type))]) / 10648.0;
  };
  // Big wins lose most of their spins to the break; the triple red bar (exactly 10 x bet) keeps
  // its own and gains a few from broken wins.
  EXPECT_LT(share(6), 0.5 * exact_share(6));
  EXPECT_GT(share(11), 0.9 * exact_share(11));
  EXPECT_LT(r.rtp, exact.rtp);
  EXPECT_GT(r.break_share, 0);
  EXPECT_GT(r.lucky_share, 0);
  EXPECT_LT(r.rtp_ci95_low, r.rtp);
  EXPECT_GT(r.rtp_ci95_high, r.rtp);
}

}  // namespace
}  // namespace quintaro
