// The PAR sheet's costs: the exact table for one bet, the shaped simulation on one thread against
// a loop that makes nothing but the same random draws with the same generator inlined, and the
// simulation's growth with threads.
#include <benchmark/benchmark.h>

#include <chrono>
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

// Every draw the outcome decision makes has one of a handful of ranges; the tape keeps one byte
// per draw so replaying it costs next to nothing beside the draw itself.
constexpr int kRanges[][2] = {{0, 100}, {0, 1000}, {7, 15}, {0, 22}, {0, 3}};

class RecordingRandom final : public Random {
 public:
  explicit RecordingRandom(std::uint64_t seed) : inner_(seed) {}
  int Rand(int min, int max) override {
    for (std::uint8_t i = 0; i < std::size(kRanges); ++i) {
      if (kRanges[i][0] == min && kRanges[i][1] == max) {
        tape.push_back(i);
        return inner_.Rand(min, max);
      }
    }
    std::abort();  // a draw the tape cannot hold: the benchmark would no longer compare like with like
  }
  std::vector<std::uint8_t> tape;

 private:
  GameRandom inner_;
};

// Both loops start from the same seed, so they get the very same values in the very same order,
// from the same generator known at compile time (its draws inlined), as the simulation plays.
void BM_ShapedVsDrawsOnly(benchmark::State& state) {
  constexpr std::uint64_t kSeed = 7;
  constexpr int kSpins = 1 << 18;
  const int bet = static_cast<int>(state.range(0));
  RecordingRandom recorder(kSeed);
  {
    ShapedPlayer player(bet);
    player.Play(kSpins, recorder);
  }
  const std::vector<std::uint8_t>& tape = recorder.tape;

  double shaped_seconds = 0, draws_seconds = 0;
  for (auto _ : state) {
    {
      GameRandom random(kSeed);
      ShapedPlayer player(bet);
      const auto t0 = std::chrono::steady_clock::now();
      player.Play(kSpins, random);
      const auto t1 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(player.Tally().paid);
      shaped_seconds += std::chrono::duration<double>(t1 - t0).count();
      state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    {
      GameRandom random(kSeed);
      std::int64_t sum = 0;
      const auto t0 = std::chrono::steady_clock::now();
      for (std::uint8_t code : tape) sum += random.Rand(kRanges[code][0], kRanges[code][1]);
      const auto t1 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(sum);
      draws_seconds += std::chrono::duration<double>(t1 - t0).count();
    }
  }
  const double spins = static_cast<double>(kSpins) * static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(spins));
  state.counters["draws_per_spin"] = static_cast<double>(tape.size()) / kSpins;
  state.counters["shaped_spins_per_s"] = spins / shaped_seconds;
  state.counters["draws_only_spins_per_s"] = spins / draws_seconds;
  state.counters["shaped_over_draws"] = draws_seconds / shaped_seconds;
}
BENCHMARK(BM_ShapedVsDrawsOnly)->Arg(1)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond);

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
