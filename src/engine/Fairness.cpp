/*
 * Computes the exact spread of win types for spins that are not lucky, tests a simulation's
 * tallies against the exact distributions, and writes the generator's output as bytes.
 * ShapedSpinTests ties the first two together: counts of equally likely cases become probabilities
 * in Shares, then go to the chi-square test beside the observed counts.
 */
#include "engine/Fairness.h"

#include <array>

#include <fmt/format.h>

#include "engine/OutcomeDecision.h"

namespace quintaro {

// Walks every stop triple and gives each the same weight, 100 draws times REEL_SIZE reels, so the
// cases add up to UNLUCKY_CASES.
TypeCounts UnluckyTypeCases(int bet) {
  const SpinTable table(bet);
  const int strikes = 100 - LUCK_NORMAL;  // the break's draws below this act
  TypeCounts cases{};
  for (int a = 0; a < SpinTable::STOPS; ++a) {
    for (int b = 0; b < SpinTable::STOPS; ++b) {
      for (int c = 0; c < SpinTable::STOPS; ++c) {
        const std::array<int, REEL_SIZE> stops = {a, b, c};
        const int slot = table.Slot(SpinTable::Index(a, b, c));
        if (!BreakMayStrike(LUCK_NORMAL, table.WinOfSlot(slot), bet)) {
          // The break cannot act on this win, so all 300 cases keep the triple's own type.
          cases[static_cast<std::size_t>(slot)] += 100 * REEL_SIZE;
          continue;
        }
        // With strikes at 20, for example, 80 * 3 = 240 cases stay here and each of the three
        // reels below moves 20 more, 300 again.
        cases[static_cast<std::size_t>(slot)] += (100 - strikes) * REEL_SIZE;
        for (int r = 0; r < REEL_SIZE; ++r) {
          std::array<int, REEL_SIZE> moved = stops;
          moved[static_cast<std::size_t>(r)] = table.BrokenStop(r, stops[static_cast<std::size_t>(r)]);
          cases[static_cast<std::size_t>(table.Slot(SpinTable::Index(moved[0], moved[1], moved[2])))] += strikes;
        }
      }
    }
  }
  return cases;
}

double BreakProbability() { return (100 - LUCK_NORMAL) / 100.0; }

namespace {

FairnessTest ChiSquare(std::string name, std::string against, std::span<const std::int64_t> observed,
                       std::span<const double> probabilities) {
  const ChiSquareResult r = ChiSquareTest(observed, probabilities);
  return {std::move(name), std::move(against), "chi-square", r.statistic, r.df, r.p, r.total};
}

// Divides by the summed cases, so tables with different totals, the bare cycle and the reshaped
// one, both give shares that add up to 1.
std::array<double, WIN_TYPE_COUNT> Shares(const TypeCounts& cases) {
  std::int64_t total = 0;
  for (auto c : cases) total += c;
  std::array<double, WIN_TYPE_COUNT> p{};
  for (std::size_t s = 0; s < p.size(); ++s) p[s] = static_cast<double>(cases[s]) / static_cast<double>(total);
  return p;
}

}  // namespace

std::vector<FairnessTest> ShapedSpinTests(const SimulationTally& t, int bet) {
  std::vector<FairnessTest> tests;
  for (int r = 0; r < REEL_SIZE; ++r) {
    const auto& stops = t.stops[static_cast<std::size_t>(r)];
    std::array<double, SpinTable::STOPS> uniform;
    uniform.fill(1.0 / SpinTable::STOPS);
    tests.push_back(ChiSquare(fmt::format("reel {} stops", r + 1),
                              fmt::format("uniform over its {} stops", SpinTable::STOPS), stops, uniform));
  }

  TypeCounts unlucky{};
  // Lucky spins are counted in both tallies, so the difference leaves the spins the break could
  // act on.
  for (std::size_t s = 0; s < unlucky.size(); ++s) unlucky[s] = t.counts[s] - t.lucky_counts[s];
  tests.push_back(ChiSquare("win types of lucky spins", "the bare machine's full cycle", t.lucky_counts,
                            Shares(ComputeExactPar(bet).counts)));
  tests.push_back(ChiSquare("win types of the other spins", "the full cycle reshaped by the big-win break", unlucky,
                            Shares(UnluckyTypeCases(bet))));

  // The trials are the spins the break's draw was made for, not all spins.
  const BinomialResult b = BinomialTest(t.break_chances, t.broken, BreakProbability());
  tests.push_back({"big-win break rate",
                   fmt::format("binomial, {:.0f} % of the spins that win more than 10 x bet and are not lucky",
                               100 * BreakProbability()),
                   "binomial", b.z, 0, b.p, b.trials});
  return tests;
}

void RawStream(GameRandom& random, std::span<std::uint8_t> out) {
  std::size_t i = 0;
  for (; i + 8 <= out.size(); i += 8) {
    const std::uint64_t w = random.Next();
    // Low byte first whatever the host's byte order: 0x0807060504030201 is written as 01, 02 and
    // so on up to 08.
    for (int k = 0; k < 8; ++k) out[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(w >> (8 * k));
  }
  if (i < out.size()) {
    const std::uint64_t w = random.Next();
    // The tail takes the low bytes of one more word and drops the rest: 11 bytes use two words.
    // Filling a stream in pieces matches one call only if every piece but the last is a multiple
    // of 8 long.
    for (int k = 0; i < out.size(); ++i, ++k) out[i] = static_cast<std::uint8_t>(w >> (8 * k));
  }
}

void BoundedStream(GameRandom& random, std::span<std::uint8_t> out) {
  for (auto& b : out) b = static_cast<std::uint8_t>(random.Below(256));
}

}  // namespace quintaro
