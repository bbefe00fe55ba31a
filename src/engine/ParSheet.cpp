#include "engine/ParSheet.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/OutcomeDecision.h"

namespace quintaro {

namespace {

// Where the reels rest for a player with nothing stored. The simulation draws every stop, so this
// only fills the model's first layout.
constexpr std::array<int, REEL_SIZE> kFirstLayout = {6, 16, 4};

// The symbol each stop of reel r brings onto the payline once the reel has nudged, read through
// GetItem so the table sees exactly what the game sees.
std::array<std::array<int, 22>, REEL_SIZE> PaylineSymbols() {
  std::array<std::array<int, 22>, REEL_SIZE> symbols{};
  MachineModel model = MakeMachineModel(kFirstLayout);
  for (int r = 0; r < REEL_SIZE; ++r) {
    static_assert(REEL[0].size() == 22 && REEL[1].size() == 22 && REEL[2].size() == 22);
    for (int k = 0; k < StripLength(r); ++k) {
      model.reel_index[0][r] = k;
      GetItem(model, 0, r);
      const int row = paylines[0][static_cast<std::size_t>(r)] - model.reel_adjust[0][r];
      symbols[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] = model.reel_item[0][r][row];
    }
  }
  return symbols;
}

std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

constexpr std::int64_t kProgressStep = 1 << 16;

}  // namespace

ExactPar ComputeExactPar(int bet) {
  ExactPar par;
  par.bet = bet;
  const auto symbols = PaylineSymbols();
  std::int64_t hits = 0;
  std::int64_t sum_square = 0;
  // The type does not depend on the bet and the pay is a function of the type, so only the
  // counts are gathered per combination.
  for (int a : symbols[0]) {
    for (int b : symbols[1]) {
      for (int c : symbols[2]) {
        ++par.counts[static_cast<std::size_t>(WinTypeSlot(EvaluateLine(a, b, c, bet).type))];
      }
    }
  }
  for (int slot = 0; slot < WIN_TYPE_COUNT; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    const std::int64_t win = WinAmount(WIN_TYPES[s], bet);
    par.combinations += par.counts[s];
    par.paid[s] = par.counts[s] * win;
    par.total_paid += par.paid[s];
    sum_square += par.counts[s] * win * win;
    if (win > 0) hits += par.counts[s];
  }
  const double n = static_cast<double>(par.combinations);
  const double mean = static_cast<double>(par.total_paid) / n / bet;
  const double mean_square = static_cast<double>(sum_square) / n / (static_cast<double>(bet) * bet);
  par.rtp = mean;
  par.hit_frequency = static_cast<double>(hits) / n;
  par.stddev = std::sqrt(std::max(0.0, mean_square - mean * mean));
  return par;
}

void SimulationTally::Merge(const SimulationTally& o) {
  spins += o.spins;
  staked += o.staked;
  paid += o.paid;
  hits += o.hits;
  lucky += o.lucky;
  broken += o.broken;
  daily_rewards += o.daily_rewards;
  for (std::size_t i = 0; i < counts.size(); ++i) counts[i] += o.counts[i];
  sum_square_win += o.sum_square_win;
  batches += o.batches;
  sum_batch_mean += o.sum_batch_mean;
  sum_square_batch_mean += o.sum_square_batch_mean;
}

ShapedPlayer::ShapedPlayer(int bet) : bet_(bet) {}

void ShapedPlayer::Play(std::int64_t spins, Random& random) { PlayWith(spins, random); }
void ShapedPlayer::Play(std::int64_t spins, GameRandom& random) { PlayWith(spins, random); }

template <class R>
void ShapedPlayer::PlayWith(std::int64_t spins, R& random) {
  // The running figures live in locals for the length of the loop, so a random source's calls
  // (opaque to the compiler behind Random) do not force them through memory on every spin.
  SimulationTally t = tally_;
  std::int64_t credit = credit_;
  int spin_count = spin_count_;
  int lucky_timer = lucky_timer_;
  int in_batch = in_batch_;
  std::int64_t batch_paid = batch_paid_;
  std::int64_t batch_square = 0;
  const int bet = bet_;

  for (std::int64_t i = 0; i < spins; ++i) {
    if (!CanSpin(credit, bet)) {
      credit += DAILY_REWARD;
      ++t.daily_rewards;
    }
    credit -= bet;
    const OutcomeDecision o = DecideSpin(bet, credit, spin_count, lucky_timer, random).outcome;
    credit += o.win;
    // Only "0" and "below 50" matter to the shaping, so holding at the top is safe for long runs.
    if (spin_count < INT32_MAX) ++spin_count;

    t.paid += o.win;
    t.hits += o.win > 0;
    t.lucky += o.lucky;
    t.broken += o.broken;
    ++t.counts[static_cast<std::size_t>(WinTypeSlot(o.type))];

    // Whole numbers within a block (at most 1024 * 10000^2), folded into the doubles per block.
    batch_paid += o.win;
    batch_square += static_cast<std::int64_t>(o.win) * o.win;
    if (++in_batch == BATCH) {
      const double mean = static_cast<double>(batch_paid) / (static_cast<double>(BATCH) * bet);
      ++t.batches;
      t.sum_batch_mean += mean;
      t.sum_square_batch_mean += mean * mean;
      t.sum_square_win += static_cast<double>(batch_square);
      in_batch = 0;
      batch_paid = 0;
      batch_square = 0;
    }
  }
  t.sum_square_win += static_cast<double>(batch_square);
  t.spins += spins;
  t.staked += spins * bet;

  tally_ = t;
  credit_ = credit;
  spin_count_ = spin_count;
  lucky_timer_ = lucky_timer;
  in_batch_ = in_batch;
  batch_paid_ = batch_paid;
}

std::uint64_t StreamSeed(std::uint64_t seed, int thread) {
  return Mix(Mix(seed) + 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(thread + 1));
}

SimulationResult Summarise(const SimulationTally& t, int bet, double seconds) {
  SimulationResult r;
  r.tally = t;
  r.seconds = seconds;
  if (t.spins == 0) return r;
  const double n = static_cast<double>(t.spins);
  r.rtp = static_cast<double>(t.paid) / static_cast<double>(t.staked);
  r.hit_frequency = static_cast<double>(t.hits) / n;
  r.lucky_share = static_cast<double>(t.lucky) / n;
  r.break_share = static_cast<double>(t.broken) / n;
  // Block means once there are enough blocks to estimate their spread; before that, the plain
  // per-spin error, which understates the interval a little for short runs.
  double standard_error = 0;
  if (t.batches >= 30) {
    const double nb = static_cast<double>(t.batches);
    const double mean = t.sum_batch_mean / nb;
    const double var = std::max(0.0, (t.sum_square_batch_mean - nb * mean * mean) / (nb - 1));
    standard_error = std::sqrt(var / nb);
  } else if (t.spins > 1) {
    const double mean = static_cast<double>(t.paid) / n / bet;
    const double mean_square = t.sum_square_win / n / (static_cast<double>(bet) * bet);
    const double var = std::max(0.0, (mean_square - mean * mean) * n / (n - 1));
    standard_error = std::sqrt(var / n);
  }
  r.rtp_ci95_low = r.rtp - 1.959963984540054 * standard_error;
  r.rtp_ci95_high = r.rtp + 1.959963984540054 * standard_error;
  r.spins_per_second = seconds > 0 ? n / seconds : 0;
  return r;
}

SimulationResult Simulate(const SimulationOptions& options, const SimulationProgress& progress) {
  const int threads = std::max(1, options.threads);
  std::vector<SimulationTally> tallies(static_cast<std::size_t>(threads));
  std::atomic<std::int64_t> done{0};
  std::mutex mutex;
  std::condition_variable all_done;
  int finished = 0;  // guarded by mutex

  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    const std::int64_t share = options.spins / threads + (t < options.spins % threads ? 1 : 0);
    workers.emplace_back([&, t, share] {
      GameRandom random(StreamSeed(options.seed, t));
      ShapedPlayer player(options.bet);
      std::int64_t left = share;
      while (left > 0) {
        const std::int64_t chunk = std::min(left, kProgressStep);
        player.Play(chunk, random);
        left -= chunk;
        done.fetch_add(chunk, std::memory_order_relaxed);
      }
      tallies[static_cast<std::size_t>(t)] = player.Tally();
      const std::lock_guard lock(mutex);
      ++finished;
      all_done.notify_one();
    });
  }
  if (progress) {
    std::unique_lock lock(mutex);
    while (!all_done.wait_for(lock, std::chrono::milliseconds(100), [&] { return finished == threads; })) {
      lock.unlock();
      progress(done.load(std::memory_order_relaxed), options.spins);
      lock.lock();
    }
  }
  for (auto& w : workers) w.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (progress) progress(options.spins, options.spins);

  SimulationTally total;
  for (const auto& t : tallies) total.Merge(t);
  return Summarise(total, options.bet, seconds);
}

}  // namespace quintaro
