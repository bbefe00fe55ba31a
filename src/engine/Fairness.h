// What the fairness report holds the machine to, and the streams it hands the generator tester.
//
// Given whether a spin is lucky, its stops are three fresh uniform draws, so every spin's type has
// an exact distribution: a lucky spin's is the bare machine's (the break never acts on it), any
// other spin's is the bare machine's reshaped by the break. The simulation's tallies are tested
// against those, and the break's own rate against its binomial. The streams are the game's own
// generator, written out the way the tester reads them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/ParSheet.h"
#include "engine/Random.h"
#include "engine/Statistics.h"

namespace quintaro {

// The cases of a spin that is not lucky, all equally likely: each stop triple, each value of the
// break's draw and each reel it may pick.
inline constexpr std::int64_t UNLUCKY_CASES = std::int64_t{SpinTable::TRIPLES} * 100 * REEL_SIZE;

// How many of the UNLUCKY_CASES end in each type at this bet.
TypeCounts UnluckyTypeCases(int bet);

// The chance that the break acts once its draw is made.
double BreakProbability();

// One test of the simulated spins: what was counted, against what, and how it came out.
struct FairnessTest {
  std::string name;     // "reel 1 stops", ...
  std::string against;  // the exact distribution it is tested against
  std::string kind;     // "chi-square" or "binomial"
  double statistic = 0;  // chi-square, or z for the binomial
  int df = 0;            // chi-square only
  double p = 1;
  std::int64_t sample = 0;  // observations
};

// The tests of one bet's shaped simulation: each reel's drawn stops against the uniform draw, the
// lucky spins' types against the bare machine, the other spins' types against the break's
// distribution, and the break's rate among the spins its draw was made for.
std::vector<FairnessTest> ShapedSpinTests(const SimulationTally& tally, int bet);

// The generator's raw output: every 64-bit word as two 32-bit words, the low one first, each in
// little-endian byte order (as a tester reading 32-bit words on this machine takes them).
void RawStream(GameRandom& random, std::span<std::uint8_t> out);

// The game's bounded draw at a bound of 256: one byte per draw.
void BoundedStream(GameRandom& random, std::span<std::uint8_t> out);

}  // namespace quintaro
