// The few tests of counts the fairness report makes: Pearson's chi-square against exact cell
// probabilities, a binomial rate against its expected value, and the tail probabilities behind
// them. Pure arithmetic on the standard library; nothing here knows the machine.
#pragma once

#include <cstdint>
#include <span>

namespace quintaro {

// P(X >= x) for X chi-square distributed with df degrees of freedom (df > 0, x >= 0).
double ChiSquareUpperTail(double x, double df);

// P(|Z| >= |z|) for a standard normal Z.
double NormalTwoSided(double z);

// Cells expected fewer times than this are pooled, so the chi-square approximation holds.
inline constexpr double MIN_EXPECTED = 5.0;

struct ChiSquareResult {
  double statistic = 0;
  int df = 0;
  double p = 1;
  int cells = 0;          // after pooling
  std::int64_t total = 0;  // observations
};

// Observed counts against the probabilities of their cells (which sum to 1). The cells expected
// fewer than MIN_EXPECTED times are pooled into one, and that pool into the least expected other
// cell while it is still short. A count in a cell of probability 0 is an outcome that cannot
// happen: the statistic is then infinite and p is 0.
ChiSquareResult ChiSquareTest(std::span<const std::int64_t> observed, std::span<const double> probabilities);

struct BinomialResult {
  std::int64_t trials = 0;
  std::int64_t successes = 0;
  double expected = 0;  // trials * probability
  double z = 0;         // (successes - expected) / its standard deviation
  double p = 1;         // two-sided, from the normal approximation
};

// Successes out of trials against the success probability (0 < probability < 1). The report's
// samples have thousands of trials, where the normal approximation is far inside its error.
BinomialResult BinomialTest(std::int64_t trials, std::int64_t successes, double probability);

}  // namespace quintaro
