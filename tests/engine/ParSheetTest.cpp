/*
 * Holds the exact pay figures, the spin simulation and its lookup table against each other and
 * against the game's own decision. ComputeExactPar gives the reference values; Simulate shares its
 * spins among threads, and thread 0 is shown to match a ShapedPlayer drawing from the stream that
 * StreamSeed derives for it. SimulateBare plays without luck or breaks, and SimulateSessions
 * follows players until they go bust or reach a spin limit. Seeds are fixed, so the statistical
 * bounds give the same verdict on each run, but a change in the order of draws changes the figures
 * behind them.
 */
#include "engine/ParSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "engine/OutcomeDecision.h"

namespace quintaro {
namespace {

TEST(ExactPar, CountsAndReturnAtEveryBet) {
  // One count per win type, in the order of WIN_TYPES. They add up to 10,648, one for each stop
  // triple, and the last, 7,794, holds the triples that pay nothing, which is why the hit
  // frequency below leaves it out.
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
      // Works in wins per credit staked, so the deviation is on the same scale as rtp: the
      // variance is the mean of the squares less the square of the mean.
      const double x = static_cast<double>(WinAmount(WIN_TYPES[static_cast<std::size_t>(slot)], bet)) / bet;
      mean_square += static_cast<double>(counts[static_cast<std::size_t>(slot)]) * x * x / 10648.0;
    }
    EXPECT_NEAR(p.stddev, std::sqrt(mean_square - p.rtp * p.rtp), 1e-9);
  }
}

TEST(Simulation, SameSeedAndThreadsGiveTheSameFigures) {
  // The settings are positional: bet, spins, seed, threads. The thread count belongs to what must
  // be repeated, since each thread draws from its own stream.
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
  // 10,001 does not divide by 4, so the leftover spin must be neither lost nor played twice: 2,501
  // + 3 * 2,500.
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
  // A seed made by simply adding the thread number would give 6 for both of these, and runs with
  // neighbouring seeds would then share streams.
  EXPECT_NE(StreamSeed(5, 1), StreamSeed(6, 0));
}

TEST(Simulation, ANewPlayerStartsLuckyAndIsCarriedByTheDailyReward) {
  // Every spin of a player at bet 3 who never wins costs 3; with the daily reward the player
  // never stops. The first spin is always lucky.
  GameRandom random(3);
  ShapedPlayer player(3);
  player.Play(1, random);
  EXPECT_EQ(player.Tally().lucky, 1);
  // Goes on with the same player, so the tally carries the first spin along: 1 + 20,000.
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

TEST(SpinTable, HoldsWhatTheEvaluationAndTheBreakSayForEveryTriple) {
  for (int bet = 1; bet <= MAXBET; ++bet) {
    const SpinTable table(bet);
    for (int a = 0; a < SpinTable::STOPS; ++a) {
      for (int b = 0; b < SpinTable::STOPS; ++b) {
        for (int c = 0; c < SpinTable::STOPS; ++c) {
          // Compares all 10,648 triples at each bet with a direct evaluation. The table keeps only
          // a slot per triple, and the amount follows from the slot because the bet is fixed when
          // the table is built.
          const MachineWin w = EvaluateViews({ViewAt(0, a), ViewAt(1, b), ViewAt(2, c)}, bet);
          const int slot = table.Slot(SpinTable::Index(a, b, c));
          ASSERT_EQ(slot, WinTypeSlot(w.lines[0].type)) << a << " " << b << " " << c;
          ASSERT_EQ(table.WinOfSlot(slot), w.win) << a << " " << b << " " << c << " bet " << bet;
        }
      }
    }
    for (int r = 0; r < REEL_SIZE; ++r) {
      // The moved stop depends on the reel and its own window alone, so one entry per reel and
      // stop is enough, whatever the other two reels show.
      for (int k = 0; k < SpinTable::STOPS; ++k) EXPECT_EQ(table.BrokenStop(r, k), BrokenStop(r, k, ViewAt(r, k)));
    }
  }
}

// The game's generator behind the Random interface: the simulation then goes through DecideSpin,
// the game's own decision, rather than its table.
class ThroughInterface final : public Random {
 public:
  explicit ThroughInterface(std::uint64_t seed) : inner_(seed) {}
  int Rand(int min, int max) override { return inner_.Rand(min, max); }

 private:
  GameRandom inner_;
};

TEST(Simulation, TheTableReachesTheOutcomesOfTheGamesOwnDecision) {
  for (int bet = 1; bet <= MAXBET; ++bet) {
    // Both generators start from the same seed, so the two players see the same raw draws. One
    // draw more or less on either path would put them out of step and change the spins that
    // follow.
    GameRandom fast(21);
    ThroughInterface reference(21);
    ShapedPlayer a(bet), b(bet);
    // Uneven pieces, so the running blocks and counts carry across calls.
    for (std::int64_t n : {1, 999, 100'000, 60'000}) {
      a.Play(n, fast);
      b.Play(n, reference);
    }
    const SimulationTally& x = a.Tally();
    const SimulationTally& y = b.Tally();
    EXPECT_EQ(x.counts, y.counts) << "bet " << bet;
    EXPECT_EQ(x.lucky_counts, y.lucky_counts);
    EXPECT_EQ(x.stops, y.stops);
    EXPECT_EQ(x.paid, y.paid);
    EXPECT_EQ(x.hits, y.hits);
    EXPECT_EQ(x.lucky, y.lucky);
    EXPECT_EQ(x.broken, y.broken);
    EXPECT_EQ(x.break_chances, y.break_chances);
    EXPECT_EQ(x.daily_rewards, y.daily_rewards);
    // Exact equality is meant here, even for sums that may be floating point: the same wins added
    // in the same order give the same result.
    EXPECT_EQ(x.sum_batch_mean, y.sum_batch_mean);
    EXPECT_EQ(x.sum_square_win, y.sum_square_win);
    EXPECT_EQ(a.Credit(), b.Credit());
    // Both still draw in step.
    EXPECT_EQ(fast.Rand(0, 1000), reference.Rand(0, 1000));
    EXPECT_GT(x.broken, 0);
    // Strictly more chances than breaks shows that some big wins survived their draw, so both
    // branches were compared.
    EXPECT_GT(x.break_chances, x.broken);
  }
}

TEST(Simulation, TalliesAddUpAndTheSeriesRunsToTheTotal) {
  const SimulationResult r = Simulate({3, 50'000, 4, 3, 10});
  const SimulationTally& t = r.tally;
  // Each spin stops every reel once, so each reel's stop counts must add up to the number of
  // spins.
  for (const auto& reel : t.stops) EXPECT_EQ(std::accumulate(reel.begin(), reel.end(), std::int64_t{0}), 50'000);
  std::int64_t paid = 0, lucky = 0;
  for (int slot = 0; slot < WIN_TYPE_COUNT; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    // Payments can be rebuilt from the counts because a win type has a single amount at a given
    // bet.
    paid += t.counts[s] * WinAmount(WIN_TYPES[s], 3);
    lucky += t.lucky_counts[s];
    EXPECT_LE(t.lucky_counts[s], t.counts[s]);
  }
  EXPECT_EQ(t.paid, paid);
  EXPECT_EQ(t.lucky, lucky);
  ASSERT_EQ(r.series.size(), 10u);
  for (std::size_t j = 1; j < r.series.size(); ++j) EXPECT_GT(r.series[j].spins, r.series[j - 1].spins);
  EXPECT_EQ(r.series.back().spins, 50'000);
  // The last point covers all spins and must equal the overall figures exactly, not just closely.
  EXPECT_EQ(r.series.back().rtp, r.rtp);
  EXPECT_EQ(r.series.back().rtp_ci95_low, r.rtp_ci95_low);
}

TEST(Simulation, TheBareMachinesBandHoldsItsExactReturn) {
  // The default seed; the band narrows as the spins grow and, at the end, holds the exact value.
  for (int bet = 1; bet <= MAXBET; ++bet) {
    const SimulationResult r = SimulateBare({bet, 2'000'000, 1, 2});
    const double exact = ComputeExactPar(bet).rtp;
    // Counts cannot be negative, so a sum of zero means each of the three is zero.
    EXPECT_EQ(r.tally.lucky + r.tally.broken + r.tally.break_chances, 0);
    ASSERT_FALSE(r.series.empty());
    const SeriesPoint& last = r.series.back();
    // A 95% band misses the true value for about one seed in twenty, so this check rests on the
    // chosen seed and thread count as well as on the code.
    EXPECT_LE(last.rtp_ci95_low, exact) << "bet " << bet;
    EXPECT_GE(last.rtp_ci95_high, exact) << "bet " << bet;
    EXPECT_LT(last.rtp_ci95_high - last.rtp_ci95_low, r.series.front().rtp_ci95_high - r.series.front().rtp_ci95_low);
    // The hit rate is about 0.268, so over 2,000,000 spins its standard deviation is near 0.0003,
    // and the tolerance is some six times that.
    EXPECT_NEAR(r.hit_frequency, ComputeExactPar(bet).hit_frequency, 0.002);
  }
}

TEST(Sessions, EachEndsBustOrAfterItsSpinsAndTheCountsAgree) {
  for (bool shaped : {true, false}) {
    const SessionResult r = SimulateSessions({3, 5'000, 200, 8, shaped});
    EXPECT_EQ(r.sessions, 5'000);
    ASSERT_EQ(r.busted_within.size(), 200u);
    EXPECT_EQ(r.busted_within.back(), r.busted);
    // 300 credits at 3 a spin last at least 100 spins.
    EXPECT_EQ(r.busted_within[98], 0);
    for (std::size_t n = 1; n < r.busted_within.size(); ++n) EXPECT_GE(r.busted_within[n], r.busted_within[n - 1]);
    // final_credit groups the sessions by how they ended, so its entries add up to the number of
    // sessions, not to credits.
    EXPECT_EQ(std::accumulate(r.final_credit.begin(), r.final_credit.end(), std::int64_t{0}), 5'000);
    EXPECT_LE(r.mean_spins, 200);
    EXPECT_GT(r.mean_spins, 100);
    const SessionResult again = SimulateSessions({3, 5'000, 200, 8, shaped});
    EXPECT_EQ(again.busted_within, r.busted_within);
    EXPECT_EQ(again.final_credit, r.final_credit);
  }
}

}  // namespace
}  // namespace quintaro
