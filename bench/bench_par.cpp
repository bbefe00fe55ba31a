// The PAR sheet's costs: the exact table for one bet, the shaped simulation on one thread against
// the barest loop that plays the same spins with the same draws, and the simulation's growth with
// threads.
#include <benchmark/benchmark.h>

#include <time.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/ParSheet.h"
#include "engine/Random.h"

namespace quintaro {
namespace {

void BM_ExactPar(benchmark::State& state) {
  const int bet = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ExactPar p = ComputeExactPar(bet);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_ExactPar)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// The yardstick: the same generator inlined, per spin three stop draws and one lookup in a 22^3
// table of wins, plus the shaped decision's other draws, as many of each bound as the decision made
// over the same spins from the same seed (counted below), each with its bound known when compiled.
// That is the least any loop could do to play these spins with these draws.
constexpr int kRanges[][2] = {{0, 100}, {0, 1000}, {7, 15}, {0, 3}};

class CountingRandom final : public Random {
 public:
  explicit CountingRandom(std::uint64_t seed) : inner_(seed) {}
  int Rand(int min, int max) override {
    if (min == 0 && max == SpinTable::STOPS) {
      ++stops;
      return inner_.Rand(min, max);
    }
    for (std::size_t i = 0; i < std::size(kRanges); ++i) {
      if (kRanges[i][0] == min && kRanges[i][1] == max) {
        ++other[i];
        return inner_.Rand(min, max);
      }
    }
    std::abort();  // a draw the yardstick does not make: it would no longer compare like with like
  }
  std::int64_t stops = 0;
  std::array<std::int64_t, std::size(kRanges)> other{};

 private:
  GameRandom inner_;
};

template <int Min, int Max>
std::int64_t Draws(GameRandom& random, std::int64_t n) {
  std::int64_t sum = 0;
  for (std::int64_t i = 0; i < n; ++i) sum += random.Rand(Min, Max);
  return sum;
}

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Run with --benchmark_repetitions=3 for three rounds; both loops are timed in CPU time.
void BM_ShapedVsBareLoop(benchmark::State& state) {
  constexpr std::uint64_t kSeed = 7;
  constexpr int kSpins = 1 << 22;
  const int bet = static_cast<int>(state.range(0));
  CountingRandom counter(kSeed);
  {
    ShapedPlayer player(bet);
    player.Play(kSpins, counter);
  }
  if (counter.stops != 3LL * kSpins) std::abort();
  std::array<int, SpinTable::TRIPLES> wins{};
  {
    const SpinTable table(bet);
    for (int i = 0; i < SpinTable::TRIPLES; ++i) wins[static_cast<std::size_t>(i)] = table.WinOfSlot(table.Slot(i));
  }

  double shaped_seconds = 0, bare_seconds = 0;
  for (auto _ : state) {
    {
      GameRandom random(kSeed);
      ShapedPlayer player(bet);
      const double t0 = ThreadSeconds();
      player.Play(kSpins, random);
      const double t1 = ThreadSeconds();
      benchmark::DoNotOptimize(player.Tally().paid);
      shaped_seconds += t1 - t0;
      state.SetIterationTime(t1 - t0);
    }
    {
      GameRandom random(kSeed);
      std::int64_t sum = 0;
      const double t0 = ThreadSeconds();
      for (int i = 0; i < kSpins; ++i) {
        const int a = random.Rand(0, SpinTable::STOPS);
        const int b = random.Rand(0, SpinTable::STOPS);
        const int c = random.Rand(0, SpinTable::STOPS);
        sum += wins[static_cast<std::size_t>(SpinTable::Index(a, b, c))];
      }
      sum += Draws<0, 100>(random, counter.other[0]);
      sum += Draws<0, 1000>(random, counter.other[1]);
      sum += Draws<7, 15>(random, counter.other[2]);
      sum += Draws<0, 3>(random, counter.other[3]);
      const double t1 = ThreadSeconds();
      benchmark::DoNotOptimize(sum);
      bare_seconds += t1 - t0;
    }
  }
  const double spins = static_cast<double>(kSpins) * static_cast<double>(state.iterations());
  std::int64_t draws = counter.stops;
  for (auto n : counter.other) draws += n;
  state.SetItemsProcessed(static_cast<std::int64_t>(spins));
  state.counters["draws_per_spin"] = static_cast<double>(draws) / kSpins;
  state.counters["shaped_spins_per_s"] = spins / shaped_seconds;
  state.counters["bare_spins_per_s"] = spins / bare_seconds;
  state.counters["shaped_over_bare"] = bare_seconds / shaped_seconds;
}
BENCHMARK(BM_ShapedVsBareLoop)->Arg(1)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SimulateThreads(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  constexpr std::int64_t kSpins = 16'000'000;
  for (auto _ : state) {
    SimulationResult r = Simulate({1, kSpins, 1, threads});
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(kSpins * state.iterations());
}
BENCHMARK(BM_SimulateThreads)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)
    ->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quintaro

BENCHMARK_MAIN();
