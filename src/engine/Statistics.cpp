/*
 * Judges counts by how unlikely they are under given probabilities. ChiSquareTest merges thin
 * cells, sums the squared deviations and passes the sum to ChiSquareUpperTail, which picks one of
 * two gamma expansions by the size of x; BinomialTest reduces its count to a z and uses
 * NormalTwoSided. The functions share no state, and inputs that leave nothing to test give p = 1.
 */
#include "engine/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quintaro {

namespace {

constexpr double kEpsilon = 1e-15;
constexpr int kMaxIterations = 100'000;

// The regularised lower incomplete gamma function P(a, x) by its power series; converges fast
// for x < a + 1.
double LowerGammaSeries(double a, double x) {
  double term = 1.0 / a;
  double sum = term;
  for (int n = 1; n < kMaxIterations; ++n) {
    term *= x / (a + n);
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * kEpsilon) break;
  }
  // The common factor x^a * e^-x / Gamma(a) is built from logarithms, since its parts could
  // overflow on their own for large a or x.
  return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// The regularised upper incomplete gamma function Q(a, x) by its continued fraction (modified
// Lentz); converges fast for x >= a + 1, and keeps its precision deep into the tail.
double UpperGammaFraction(double a, double x) {
  // Replaces a denominator that comes out near zero; it is far enough above the smallest double
  // that 1 / tiny stays finite.
  constexpr double tiny = std::numeric_limits<double>::min() / kEpsilon;
  double b = x + 1.0 - a;
  double c = 1.0 / tiny;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < kMaxIterations; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < kEpsilon) break;
  }
  return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

double UpperGamma(double a, double x) {
  if (x <= 0) return 1.0;
  // Each expansion is used where it converges fast. For x = 2 and df = 2 both arguments are 1, so
  // the series gives 0.632 and the tail is 0.368. The clamp removes rounding just outside 0 to 1.
  if (x < a + 1.0) return std::clamp(1.0 - LowerGammaSeries(a, x), 0.0, 1.0);
  return std::clamp(UpperGammaFraction(a, x), 0.0, 1.0);
}

}  // namespace

double ChiSquareUpperTail(double x, double df) {
  // An infinite x would make the exponent infinity minus infinity, which is not a number.
  if (std::isinf(x)) return 0.0;
  return UpperGamma(df / 2.0, x / 2.0);
}

// erfc keeps small tails that 1 - erf would round to 0; z = 1.96 gives about 0.05.
double NormalTwoSided(double z) { return std::erfc(std::fabs(z) / std::sqrt(2.0)); }

ChiSquareResult ChiSquareTest(std::span<const std::int64_t> observed, std::span<const double> probabilities) {
  ChiSquareResult r;
  const std::size_t n = std::min(observed.size(), probabilities.size());
  for (std::size_t i = 0; i < n; ++i) r.total += observed[i];
  const auto total = static_cast<double>(r.total);

  struct Cell {
    double expected;
    std::int64_t observed;
  };
  std::vector<Cell> cells;
  Cell pool{0, 0};
  bool impossible = false;
  for (std::size_t i = 0; i < n; ++i) {
    const double e = probabilities[i] * total;
    if (probabilities[i] <= 0) {
      impossible |= observed[i] > 0;
    } else if (e < MIN_EXPECTED) {
      pool.expected += e;
      pool.observed += observed[i];
    } else {
      cells.push_back({e, observed[i]});
    }
  }
  if (pool.expected > 0) {
    // With expected counts 50, 30, 3 and 1 the pool holds 4, still short, so it joins the 30: two
    // cells remain, 50 and 34, and df is 1. Without another cell the pool stands alone.
    if (pool.expected < MIN_EXPECTED && !cells.empty()) {
      auto least = std::min_element(cells.begin(), cells.end(),
                                    [](const Cell& a, const Cell& b) { return a.expected < b.expected; });
      least->expected += pool.expected;
      least->observed += pool.observed;
    } else {
      cells.push_back(pool);
    }
  }
  r.cells = static_cast<int>(cells.size());
  r.df = std::max(0, r.cells - 1);
  if (impossible) {
    r.statistic = std::numeric_limits<double>::infinity();
    r.p = 0;
    return r;
  }
  for (const Cell& c : cells) {
    const double d = static_cast<double>(c.observed) - c.expected;
    r.statistic += d * d / c.expected;
  }
  // A single cell always matches its total, so it has no freedom and p stays 1.
  r.p = r.df > 0 ? ChiSquareUpperTail(r.statistic, r.df) : 1.0;
  return r;
}

BinomialResult BinomialTest(std::int64_t trials, std::int64_t successes, double probability) {
  BinomialResult r;
  r.trials = trials;
  r.successes = successes;
  r.expected = static_cast<double>(trials) * probability;
  const double sd = std::sqrt(r.expected * (1.0 - probability));
  // With no trials or no spread z cannot be formed, so z = 0 and p = 1 stay. Otherwise 60
  // successes in 100 trials at 0.5 give sd 5, z = 2 and p of about 0.046.
  if (trials <= 0 || sd <= 0) return r;
  r.z = (static_cast<double>(successes) - r.expected) / sd;
  r.p = NormalTwoSided(r.z);
  return r;
}

}  // namespace quintaro
