#include "engine/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace quintaro {
namespace {

TEST(Statistics, ChiSquareTailsMatchTheTables) {
  struct Case {
    double x, df, p;
  };
  // Critical values from the standard tables, and two degrees of freedom, where the tail is
  // exp(-x / 2) exactly, far out where a series would have lost every digit.
  const Case cases[] = {
      {3.841458820694124, 1, 0.05}, {18.307038053275146, 10, 0.05}, {46.79703804, 21, 0.001},
      {6.634896601021214, 1, 0.01},  {0.0, 5, 1.0},                  {1.0, 2, std::exp(-0.5)},
      {40.0, 2, std::exp(-20.0)},    {200.0, 2, std::exp(-100.0)},   {10647.0, 10647, 0.4980},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ChiSquareUpperTail(c.x, c.df) / c.p, 1.0, 1e-3) << "x " << c.x << " df " << c.df;
  }
  EXPECT_EQ(ChiSquareUpperTail(INFINITY, 3), 0.0);
  EXPECT_NEAR(NormalTwoSided(1.959963984540054), 0.05, 1e-12);
  EXPECT_NEAR(NormalTwoSided(-2.5758293035489), 0.01, 1e-12);
}

TEST(Statistics, ChiSquarePoolsRareCellsAndRefusesImpossibleOnes) {
  // 1000 observations: the two rare cells (expected 2 and 1) go into one pool of 3, still short,
  // which joins the least expected full cell (100).
  const std::vector<double> p = {0.5, 0.397, 0.1, 0.002, 0.001};
  const std::vector<std::int64_t> fair = {500, 397, 100, 2, 1};
  const ChiSquareResult r = ChiSquareTest(fair, p);
  EXPECT_EQ(r.cells, 3);
  EXPECT_EQ(r.df, 2);
  EXPECT_EQ(r.total, 1000);
  EXPECT_NEAR(r.statistic, 0.0, 1e-12);
  EXPECT_NEAR(r.p, 1.0, 1e-12);

  const std::vector<std::int64_t> skewed = {560, 340, 97, 2, 1};
  const ChiSquareResult s = ChiSquareTest(skewed, p);
  const double x = 60.0 * 60 / 500 + 57.0 * 57 / 397 + 3.0 * 3 / 103;
  EXPECT_NEAR(s.statistic, x, 1e-9);
  EXPECT_NEAR(s.p, std::exp(-x / 2), 1e-12);  // two degrees of freedom

  const std::vector<double> with_zero = {0.5, 0.5, 0.0};
  EXPECT_EQ(ChiSquareTest(std::vector<std::int64_t>{50, 50, 1}, with_zero).p, 0.0);
  EXPECT_EQ(ChiSquareTest(std::vector<std::int64_t>{50, 50, 0}, with_zero).p, 1.0);
}

TEST(Statistics, BinomialRateAgainstItsExpectation) {
  const BinomialResult on = BinomialTest(10'000, 7'000, 0.7);
  EXPECT_EQ(on.expected, 7'000);
  EXPECT_EQ(on.z, 0);
  EXPECT_EQ(on.p, 1);
  // sd = sqrt(10000 * 0.7 * 0.3) = 45.83: 7,120 is 2.62 sd above.
  const BinomialResult high = BinomialTest(10'000, 7'120, 0.7);
  EXPECT_NEAR(high.z, 120 / std::sqrt(2100.0), 1e-12);
  EXPECT_NEAR(high.p, 0.0088, 1e-4);
  EXPECT_EQ(BinomialTest(0, 0, 0.7).p, 1);
}

}  // namespace
}  // namespace quintaro
