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
#include <vector>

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

// Every stop triple's outcome at one bet, worked out once through the game's own evaluation, and
// where the big-win break moves each stop. The simulation looks a spin up here instead of
// evaluating it; a test holds every entry to what EvaluateViews and BrokenStop say.
class SpinTable {
 public:
  static constexpr int STOPS = 22;
  static constexpr int TRIPLES = STOPS * STOPS * STOPS;

  explicit SpinTable(int bet);
  int Bet() const { return bet_; }
  static constexpr int Index(int a, int b, int c) { return (a * STOPS + b) * STOPS + c; }
  int Slot(int index) const { return slot_[static_cast<std::size_t>(index)]; }  // WinTypeSlot of the type
  int WinOfSlot(int slot) const { return win_[static_cast<std::size_t>(slot)]; }
  int BrokenStop(int reel, int stop) const {
    return broken_[static_cast<std::size_t>(reel)][static_cast<std::size_t>(stop)];
  }

 private:
  int bet_;
  std::array<std::uint8_t, TRIPLES> slot_{};
  std::array<int, WIN_TYPE_COUNT> win_{};
  std::array<std::array<std::uint8_t, STOPS>, REEL_SIZE> broken_{};
};

using StopCounts = std::array<std::array<std::int64_t, SpinTable::STOPS>, REEL_SIZE>;

// Running totals of simulated spins; Merge adds another player's.
struct SimulationTally {
  std::int64_t spins = 0;
  std::int64_t staked = 0;
  std::int64_t paid = 0;
  std::int64_t hits = 0;
  std::int64_t lucky = 0;
  std::int64_t broken = 0;
  std::int64_t break_chances = 0;  // spins the break could act on: its draw was made
  std::int64_t daily_rewards = 0;
  TypeCounts counts{};
  TypeCounts lucky_counts{};  // the types of the lucky spins among counts
  StopCounts stops{};         // each reel's stops as drawn, before any break
  double sum_square_win = 0;  // sum of win^2, for the per-spin variance
  // Means of consecutive blocks of BATCH spins: lucky mode and the credit level make neighbouring
  // spins depend on each other, so the confidence interval is taken over block means.
  std::int64_t batches = 0;
  double sum_batch_mean = 0;
  double sum_square_batch_mean = 0;

  void Merge(const SimulationTally& other);
};

// Spins per block of the batch means.
inline constexpr int BATCH = 1024;

// A new player (CREDITS credits, no spins settled, lucky timer 0) who keeps spinning at one bet
// and collects the daily reward whenever the credit no longer covers the bet.
class ShapedPlayer {
 public:
  explicit ShapedPlayer(int bet);
  // Plays this many spins more, drawing from random. The GameRandom one is the simulation's: it
  // looks each spin up in the SpinTable, with its draws compiled in; any other Random goes through
  // the game's own DecideSpin. Both make the very same draws and reach the very same outcomes.
  void Play(std::int64_t spins, Random& random);
  void Play(std::int64_t spins, GameRandom& random);
  const SimulationTally& Tally() const { return tally_; }
  std::int64_t Credit() const { return credit_; }

 private:
  template <class R, class Decide>
  void PlayWith(std::int64_t spins, R& random, Decide decide);

  int bet_;
  SpinTable table_;
  std::int64_t credit_ = CREDITS;
  int spin_count_ = 0;
  int lucky_timer_ = 0;
  SimulationTally tally_;
  int in_batch_ = 0;
  std::int64_t batch_paid_ = 0;
};

// The bare machine played for ever: three stops drawn, the outcome looked up, nothing shaped.
class BarePlayer {
 public:
  explicit BarePlayer(int bet);
  void Play(std::int64_t spins, GameRandom& random);
  const SimulationTally& Tally() const { return tally_; }

 private:
  SpinTable table_;
  SimulationTally tally_;
  int in_batch_ = 0;
  std::int64_t batch_paid_ = 0;
};

struct SimulationOptions {
  int bet = 1;
  std::int64_t spins = 0;
  std::uint64_t seed = 1;
  int threads = 1;
  int blocks = 100;  // points of the running series (fewer when there are fewer spins)
};

// The running figures after one more block of the run: every thread's spins so far.
struct SeriesPoint {
  std::int64_t spins = 0;
  double rtp = 0;
  double rtp_ci95_low = 0;
  double rtp_ci95_high = 0;
  double hit_frequency = 0;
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
  std::vector<SeriesPoint> series;
};

// The seed of thread t's own stream, derived from the run's seed. The shaped simulation's thread
// t plays StreamSeed(seed, t), the bare machine's StreamSeed(seed, threads + t); the sessions
// play SESSION_STREAM and BARE_SESSION_STREAM.
std::uint64_t StreamSeed(std::uint64_t seed, int thread);
inline constexpr int SESSION_STREAM = -1;
inline constexpr int BARE_SESSION_STREAM = -2;

// Called on the calling thread about ten times a second while the workers run, and once at the end.
using SimulationProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Spins are shared out as evenly as possible, thread t playing its own player on StreamSeed(seed, t).
SimulationResult Simulate(const SimulationOptions& options, const SimulationProgress& progress = {});
// The same for the bare machine, on the streams after the shaped ones.
SimulationResult SimulateBare(const SimulationOptions& options, const SimulationProgress& progress = {});

// The figures of a tally (rtp, interval, shares); seconds is the elapsed time.
SimulationResult Summarise(const SimulationTally& tally, int bet, double seconds);

// Players' sessions: each a new player with CREDITS credits and no rewards, who spins at one bet
// until the credit no longer covers it, for at most `spins` spins.
struct SessionOptions {
  int bet = 1;
  int sessions = 100'000;
  int spins = 200;
  std::uint64_t seed = 1;
  bool shaped = true;  // false: the bare machine
};

struct SessionResult {
  static constexpr int CREDIT_BIN = 50;   // width of a bin of the final credit
  static constexpr int CREDIT_BINS = 41;  // 0..49, ..., 1950..1999, and 2000 or more
  int sessions = 0;
  int spins = 0;
  std::int64_t busted = 0;                  // sessions that ended short of the bet
  std::vector<std::int64_t> busted_within;  // [n - 1]: busted within the first n spins, n = 1..spins
  std::array<std::int64_t, CREDIT_BINS> final_credit{};
  double mean_final_credit = 0;
  double mean_spins = 0;  // spins played per session
  double bust_share() const { return sessions ? static_cast<double>(busted) / sessions : 0.0; }
};

// Single-threaded, on StreamSeed(seed, SESSION_STREAM) (BARE_SESSION_STREAM for the bare machine).
SessionResult SimulateSessions(const SessionOptions& options);

}  // namespace quintaro
