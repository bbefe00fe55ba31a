// The machine's PAR sheet: the exact return of the bare machine over its full cycle, and a
// simulation of the shaped machine played by the game's own outcome decision.
//
// The exact table is the machine without lucky mode or the break: every one of the 22^3 stop
// combinations, equally likely, each reel nudged as it would be. The simulation is one new player
// per thread, so its figures depend on the seed and the thread count, never on timing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "engine/MachineModel.h"
#include "engine/WinEvaluation.h"
#include "engine/Random.h"

namespace quintaro {

using TypeCounts = std::array<std::int64_t, WIN_TYPE_COUNT>;  // indexed by WinTypeSlot

struct ExactPar {
  int bet = 1;
  std::int64_t combinations = 0;
  TypeCounts counts{};
  TypeCounts paid{};             // credits paid by each type over the cycle
  std::int64_t total_paid = 0;
  double rtp = 0;                // total paid / total staked
  double hit_frequency = 0;      // share of combinations that pay anything
  double stddev = 0;             // of the return per spin (win / bet)
};

// bet 1..MAXBET.
ExactPar ComputeExactPar(int bet);

// Running totals of simulated spins; Merge adds another player's.
struct SimulationTally {
  std::int64_t spins = 0;
  std::int64_t staked = 0;
  std::int64_t paid = 0;
  std::int64_t hits = 0;
  std::int64_t lucky = 0;
  std::int64_t broken = 0;
  std::int64_t daily_rewards = 0;
  TypeCounts counts{};
  double sum_square_win = 0;  // sum of win^2, for the per-spin variance
  // Means of consecutive blocks of BATCH spins: lucky mode and the credit level make neighbouring
  // spins depend on each other, so the confidence interval is taken over block means.
  std::int64_t batches = 0;
  double sum_batch_mean = 0;
  double sum_square_batch_mean = 0;

  void Merge(const SimulationTally& other);
};

// A new player (CREDITS credits, no spins settled, lucky timer 0) who keeps spinning at one bet
// and collects the daily reward whenever the credit no longer covers the bet.
class ShapedPlayer {
 public:
  static constexpr int BATCH = 1024;

  explicit ShapedPlayer(int bet);
  // Plays this many spins more, drawing from random. The GameRandom one is the simulation's: its
  // draws are compiled into the spin loop, with the very same results.
  void Play(std::int64_t spins, Random& random);
  void Play(std::int64_t spins, GameRandom& random);
  const SimulationTally& Tally() const { return tally_; }
  std::int64_t Credit() const { return credit_; }

 private:
  template <class R>
  void PlayWith(std::int64_t spins, R& random);

  int bet_;
  std::int64_t credit_ = CREDITS;
  int spin_count_ = 0;
  int lucky_timer_ = 0;
  SimulationTally tally_;
  int in_batch_ = 0;
  std::int64_t batch_paid_ = 0;
};

struct SimulationOptions {
  int bet = 1;
  std::int64_t spins = 0;
  std::uint64_t seed = 1;
  int threads = 1;
};

struct SimulationResult {
  SimulationTally tally;
  double rtp = 0;
  double rtp_ci95_low = 0;
  double rtp_ci95_high = 0;
  double hit_frequency = 0;
  double lucky_share = 0;
  double break_share = 0;
  double seconds = 0;
  double spins_per_second = 0;
};

// The seed of thread t's own stream, derived from the run's seed.
std::uint64_t StreamSeed(std::uint64_t seed, int thread);

// Called on the calling thread about ten times a second while the workers run, and once at the end.
using SimulationProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Spins are shared out as evenly as possible, thread t playing its own player on StreamSeed(seed, t).
SimulationResult Simulate(const SimulationOptions& options, const SimulationProgress& progress = {});

// The figures of a tally (rtp, interval, shares); seconds is the elapsed time.
SimulationResult Summarise(const SimulationTally& tally, int bet, double seconds);

}  // namespace quintaro
