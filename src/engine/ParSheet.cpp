/*
 * Works out what the machine returns, once by enumerating stop combinations and once by playing
 * random spins. The enumeration counts win types and derives the figures from those counts. For
 * the simulation, worker threads own a player and a generator apiece; a player takes spins in
 * chunks, looks outcomes up in a table built beforehand and carries its credit, lucky timer and
 * unfinished block from one chunk to the next. Tallies are merged after the threads have been
 * joined, then turned into rates and a confidence interval. Session runs use the same table on a
 * single thread, restarting the player's state for each session.
 */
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
      // The payline row is counted from the window's resting position, so the nudge GetItem left
      // in reel_adjust is subtracted to find the item that ends up on the line. Without it the
      // table would show the symbols before the nudge.
      const int row = paylines[0][static_cast<std::size_t>(r)] - model.reel_adjust[0][r];
      symbols[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] = model.reel_item[0][r][row];
    }
  }
  return symbols;
}

// The finalising steps of SplitMix64. Xor-shifts and multiplications by odd constants can both be
// undone modulo 2^64, so different inputs give different outputs; StreamSeed relies on this.
std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Spins between updates of the shared progress counter. A Play allocates, clears and scans a table
// of 10,648 triples, so much smaller steps would spend their time on that rather than on spins.
constexpr std::int64_t kProgressStep = 1 << 16;

}  // namespace

// Runs through the 22 * 22 * 22 = 10,648 payline combinations and counts their win types; the
// money figures then come from the counts alone. The sums stay in integers until the final
// divisions, so they carry no rounding. bet must not be 0, as the return is divided by it.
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
  // Rounding can leave the difference a hair below zero when the wins barely vary, and sqrt would
  // then give NaN.
  par.stddev = std::sqrt(std::max(0.0, mean_square - mean * mean));
  return par;
}

// Evaluates the stop triples once, so that a simulated spin costs a lookup. A triple keeps just
// its win type in one byte; the amount is found through win_, which works because the pay follows
// from the type at a fixed bet. The table is therefore valid for this bet only.
SpinTable::SpinTable(int bet) : bet_(bet) {
  static_assert(REEL[0].size() == STOPS && REEL[1].size() == STOPS && REEL[2].size() == STOPS);
  for (int a = 0; a < STOPS; ++a) {
    for (int b = 0; b < STOPS; ++b) {
      for (int c = 0; c < STOPS; ++c) {
        const MachineWin w = EvaluateViews({ViewAt(0, a), ViewAt(1, b), ViewAt(2, c)}, bet);
        slot_[static_cast<std::size_t>(Index(a, b, c))] = static_cast<std::uint8_t>(WinTypeSlot(w.lines[0].type));
      }
    }
  }
  for (int slot = 0; slot < WIN_TYPE_COUNT; ++slot) {
    win_[static_cast<std::size_t>(slot)] = WinAmount(WIN_TYPES[static_cast<std::size_t>(slot)], bet);
  }
  for (int r = 0; r < REEL_SIZE; ++r) {
    for (int k = 0; k < STOPS; ++k) {
      // The qualification is needed: inside the class, the member BrokenStop hides the free
      // function that computes the value. A stop is below 22, so it fits the byte.
      broken_[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] =
          static_cast<std::uint8_t>(quintaro::BrokenStop(r, k, ViewAt(r, k)));
    }
  }
}

// Plain sums throughout, so tallies of separate players can be combined before any rate is taken.
// A player's unfinished block is not part of its tally: those spins count in the totals but not in
// the block means.
void SimulationTally::Merge(const SimulationTally& o) {
  spins += o.spins;
  staked += o.staked;
  paid += o.paid;
  hits += o.hits;
  lucky += o.lucky;
  broken += o.broken;
  break_chances += o.break_chances;
  daily_rewards += o.daily_rewards;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    counts[i] += o.counts[i];
    lucky_counts[i] += o.lucky_counts[i];
  }
  for (std::size_t r = 0; r < stops.size(); ++r) {
    for (std::size_t k = 0; k < stops[r].size(); ++k) stops[r][k] += o.stops[r][k];
  }
  sum_square_win += o.sum_square_win;
  batches += o.batches;
  sum_batch_mean += o.sum_batch_mean;
  sum_square_batch_mean += o.sum_square_batch_mean;
}

namespace {

// What the tally needs of one decided spin.
struct SpinFacts {
  // win and slot describe the final outcome, after any break, while drawn keeps the stops from
  // before it.
  int win;
  int slot;
  bool lucky;
  // Set when the win and luck level allowed the break, whether or not it then struck.
  bool break_chance;
  bool broken;
  std::array<int, REEL_SIZE> drawn;
};

// DecideSpin through the table: the same draws in the same order (lucky mode, three stops, the
// break's two), each outcome looked up rather than evaluated.
template <class R>
[[gnu::always_inline]] inline SpinFacts DecideTabled(const SpinTable& table, std::int64_t credit, int spin_count,
                                                     int& lucky_timer, R& random) {
  const int bet = table.Bet();
  SpinFacts f;
  f.lucky = TakeLuck(credit, bet, spin_count, lucky_timer, random);
  const int luck = f.lucky ? LUCK_LUCKY : LUCK_NORMAL;
  for (auto& s : f.drawn) s = random.Rand(0, SpinTable::STOPS);
  int slot = table.Slot(SpinTable::Index(f.drawn[0], f.drawn[1], f.drawn[2]));
  int win = table.WinOfSlot(slot);
  f.break_chance = BreakMayStrike(luck, win, bet);
  // The && matters: the draw is made only when the break may act, as in BreakStrikes. An extra
  // draw here would shift the later ones and part this path from DecideSpin. At normal luck 30 the
  // break strikes when the draw is below 70; lucky spins, at 80, never get this far.
  f.broken = f.break_chance && random.Rand(0, 100) < 100 - luck;
  if (f.broken) {
    const int b = random.Rand(0, REEL_SIZE);
    // Moved in a copy, because f.drawn must still report the stops as drawn.
    std::array<int, REEL_SIZE> stops = f.drawn;
    stops[static_cast<std::size_t>(b)] = table.BrokenStop(b, stops[static_cast<std::size_t>(b)]);
    slot = table.Slot(SpinTable::Index(stops[0], stops[1], stops[2]));
    win = table.WinOfSlot(slot);
  }
  f.win = win;
  f.slot = slot;
  return f;
}

// The loop's running figures, kept in locals for the length of a Play so a random source's calls
// (opaque to the compiler behind Random) do not force them through memory on every spin. A spin
// costs a few nanoseconds, so it adds only what cannot be worked out afterwards: its type, its
// drawn stops (as one triple, split per reel at the end) and its win for the block means. The
// amounts paid, the hits and the squares follow from the type counts.
struct RunningTally {
  const SpinTable& table;
  // Starts as a copy of the player's tally and goes on counting from there, whereas triples starts
  // at zero for each Play.
  SimulationTally t;
  int in_batch;
  std::int64_t batch_paid;
  std::vector<std::uint32_t> triples = std::vector<std::uint32_t>(SpinTable::TRIPLES);

  // Spins a Play takes at a time, so no triple's count can overflow.
  static constexpr std::int64_t MAX_SPINS = UINT32_MAX;

  [[gnu::always_inline]] void Add(int win, int slot, const std::array<int, REEL_SIZE>& drawn) {
    ++t.counts[static_cast<std::size_t>(slot)];
    ++triples[static_cast<std::size_t>(SpinTable::Index(drawn[0], drawn[1], drawn[2]))];
    batch_paid += win;
    // A block may span several Play calls: in_batch and batch_paid are handed back to the player,
    // and the mean is recorded only once the block is full.
    if (++in_batch == BATCH) {
      const double mean = static_cast<double>(batch_paid) / (static_cast<double>(BATCH) * table.Bet());
      ++t.batches;
      t.sum_batch_mean += mean;
      t.sum_square_batch_mean += mean * mean;
      in_batch = 0;
      batch_paid = 0;
    }
  }
  // Must run once, after the last Add: it adds the triple counts to the stops, so a second call
  // would count them twice.
  void Finish(std::int64_t spins) {
    t.spins += spins;
    t.staked += spins * table.Bet();
    for (int i = 0; i < SpinTable::TRIPLES; ++i) {
      const std::uint32_t n = triples[static_cast<std::size_t>(i)];
      if (n == 0) continue;
      // Undoes SpinTable::Index. Stops 6, 16, 4 give (6 * 22 + 16) * 22 + 4 = 3260; then 3260 /
      // 484 = 6, 3260 / 22 % 22 = 16 and 3260 % 22 = 4.
      t.stops[0][static_cast<std::size_t>(i / (SpinTable::STOPS * SpinTable::STOPS))] += n;
      t.stops[1][static_cast<std::size_t>(i / SpinTable::STOPS % SpinTable::STOPS)] += n;
      t.stops[2][static_cast<std::size_t>(i % SpinTable::STOPS)] += n;
    }
    std::int64_t square = 0;
    // Reset first, because the type counts cover the player's whole run and not just this Play.
    // Spins, stakes and stops above are added instead, as they come from this Play alone.
    t.paid = t.hits = t.lucky = 0;
    for (int slot = 0; slot < WIN_TYPE_COUNT; ++slot) {
      const auto s = static_cast<std::size_t>(slot);
      const std::int64_t win = table.WinOfSlot(slot);
      t.paid += t.counts[s] * win;
      square += t.counts[s] * win * win;
      t.hits += win > 0 ? t.counts[s] : 0;
      t.lucky += t.lucky_counts[s];
    }
    t.sum_square_win = static_cast<double>(square);
  }
};

}  // namespace

ShapedPlayer::ShapedPlayer(int bet) : bet_(bet), table_(bet) {}

void ShapedPlayer::Play(std::int64_t spins, Random& random) {
  // The game's own decision, for any generator: the reference the table is held to.
  PlayWith(spins, random, [bet = bet_](std::int64_t credit, int spin_count, int& lucky_timer, Random& r) {
    const SpinDecision d = DecideSpin(bet, credit, spin_count, lucky_timer, r);
    const OutcomeDecision& o = d.outcome;
    // DecideSpin hands back the views after any break, but whether the break could act depends on
    // the win as drawn. The drawn windows are rebuilt and evaluated again to find that out.
    ReelViews drawn;
    for (int i = 0; i < REEL_SIZE; ++i) {
      drawn[static_cast<std::size_t>(i)] = ViewAt(i, o.drawn_stops[static_cast<std::size_t>(i)]);
    }
    return SpinFacts{o.win, WinTypeSlot(o.type), o.lucky, BreakMayStrike(o.luck, EvaluateViews(drawn, bet).win, bet),
                     o.broken, o.drawn_stops};
  });
}

// Chosen by the argument's static type: a GameRandom passed as a Random& takes the other overload.
void ShapedPlayer::Play(std::int64_t spins, GameRandom& random) {
  PlayWith(spins, random, [this](std::int64_t credit, int spin_count, int& lucky_timer, GameRandom& r) {
    return DecideTabled(table_, credit, spin_count, lucky_timer, r);
  });
}

template <class R, class Decide>
void ShapedPlayer::PlayWith(std::int64_t spins, R& random, Decide decide) {
  // Splits a long run so the 32-bit triple counts hold. 5,000,000,000 spins become one part of
  // 4,294,967,295 and a rest of 705,032,705, with the player's state saved in between.
  for (; spins > RunningTally::MAX_SPINS; spins -= RunningTally::MAX_SPINS) {
    PlayWith(RunningTally::MAX_SPINS, random, decide);
  }
  RunningTally run{table_, tally_, in_batch_, batch_paid_};
  std::int64_t credit = credit_;
  int spin_count = spin_count_;
  int lucky_timer = lucky_timer_;
  const int bet = bet_;

  for (std::int64_t i = 0; i < spins; ++i) {
    if (!CanSpin(credit, bet)) {
      credit += DAILY_REWARD;
      ++run.t.daily_rewards;
    }
    // The bet comes off before the decision, since the lucky-mode tests look at the balance after
    // it. At bet 3, a credit of 32 becomes 29, which is below 10 * 3 and so starts lucky mode
    // without a draw, if none is running.
    credit -= bet;
    const SpinFacts f = decide(credit, spin_count, lucky_timer, random);
    credit += f.win;
    // Only "0" and "below 50" matter to the shaping, so holding at the top is safe for long runs.
    if (spin_count < INT32_MAX) ++spin_count;

    // The flag adds 0 or 1 under the spin's final type; Finish sums these into the lucky total.
    run.t.lucky_counts[static_cast<std::size_t>(f.slot)] += f.lucky;
    run.t.break_chances += f.break_chance;
    run.t.broken += f.broken;
    run.Add(f.win, f.slot, f.drawn);
  }
  // Has to come before the tally is copied back, as paid, hits, lucky, the squares and the stops
  // are not up to date until then.
  run.Finish(spins);

  tally_ = run.t;
  credit_ = credit;
  spin_count_ = spin_count;
  lucky_timer_ = lucky_timer;
  in_batch_ = run.in_batch;
  batch_paid_ = run.batch_paid;
}

BarePlayer::BarePlayer(int bet) : table_(bet) {}

// Three draws a spin and no credit kept, so the lucky, break and reward figures of this tally stay
// 0.
void BarePlayer::Play(std::int64_t spins, GameRandom& random) {
  for (; spins > RunningTally::MAX_SPINS; spins -= RunningTally::MAX_SPINS) Play(RunningTally::MAX_SPINS, random);
  RunningTally run{table_, tally_, in_batch_, batch_paid_};
  for (std::int64_t i = 0; i < spins; ++i) {
    std::array<int, REEL_SIZE> drawn;
    for (auto& s : drawn) s = random.Rand(0, SpinTable::STOPS);
    const int slot = table_.Slot(SpinTable::Index(drawn[0], drawn[1], drawn[2]));
    run.Add(table_.WinOfSlot(slot), slot, drawn);
  }
  run.Finish(spins);
  tally_ = run.t;
  in_batch_ = run.in_batch;
  batch_paid_ = run.batch_paid;
}

// thread may be negative: -1 adds nothing to the mixed seed, and -2 wraps round and subtracts the
// constant once. As the constant is odd and Mix is one-to-one, different thread numbers under one
// seed get different stream seeds.
std::uint64_t StreamSeed(std::uint64_t seed, int thread) {
  return Mix(Mix(seed) + 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(thread + 1));
}

SimulationResult Summarise(const SimulationTally& t, int bet, double seconds) {
  SimulationResult r;
  r.tally = t;
  r.seconds = seconds;
  // With no spins there is nothing to divide by, so the rates and the interval stay 0.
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
    // Sample variance of the block means, divided by nb - 1; the error of their average is then
    // the root of var / nb. Rounding may push the difference below zero, hence the max.
    const double var = std::max(0.0, (t.sum_square_batch_mean - nb * mean * mean) / (nb - 1));
    standard_error = std::sqrt(var / nb);
  } else if (t.spins > 1) {
    const double mean = static_cast<double>(t.paid) / n / bet;
    const double mean_square = t.sum_square_win / n / (static_cast<double>(bet) * bet);
    const double var = std::max(0.0, (mean_square - mean * mean) * n / (n - 1));
    standard_error = std::sqrt(var / n);
  }
  // The two-sided 95% bounds of a normal distribution. They are centred on the return over all
  // spins, including those in unfinished blocks.
  r.rtp_ci95_low = r.rtp - 1.959963984540054 * standard_error;
  r.rtp_ci95_high = r.rtp + 1.959963984540054 * standard_error;
  r.spins_per_second = seconds > 0 ? n / seconds : 0;
  return r;
}

namespace {

// Runs one Player per thread, thread t on StreamSeed(seed, first_stream + t), and keeps every
// thread's tally at the end of each of its blocks for the running series.
template <class Player>
SimulationResult RunPlayers(const SimulationOptions& options, int first_stream, const SimulationProgress& progress) {
  const int threads = std::max(1, options.threads);
  // No more blocks than spins. With 0 blocks the series stays empty and the run is played in one
  // go.
  const auto blocks = static_cast<std::size_t>(std::clamp<std::int64_t>(options.blocks, 0, options.spins));
  std::vector<SimulationTally> tallies(static_cast<std::size_t>(threads));
  std::vector<std::vector<SimulationTally>> block_tallies(static_cast<std::size_t>(threads),
                                                          std::vector<SimulationTally>(blocks));
  // Feeds the progress display alone, so relaxed ordering is enough; the tallies are read after
  // join, which makes the workers' writes visible.
  std::atomic<std::int64_t> done{0};
  std::mutex mutex;
  std::condition_variable all_done;
  int finished = 0;  // guarded by mutex

  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    // The remainder goes to the first threads: 10 spins on 4 threads are shared as 3, 3, 2, 2.
    const std::int64_t share = options.spins / threads + (t < options.spins % threads ? 1 : 0);
    // t and share are captured by value because they change or end with the loop pass. The rest is
    // captured by reference and outlives the workers, which are joined below.
    workers.emplace_back([&, t, share] {
      GameRandom random(StreamSeed(options.seed, first_stream + t));
      Player player(options.bet);
      std::int64_t played = 0;
      auto play_to = [&](std::int64_t end) {
        while (played < end) {
          const std::int64_t chunk = std::min(end - played, kProgressStep);
          player.Play(chunk, random);
          played += chunk;
          done.fetch_add(chunk, std::memory_order_relaxed);
        }
      };
      // A worker writes only to its own row and its own entry of tallies, both sized beforehand,
      // so neither needs the lock.
      auto& mine = block_tallies[static_cast<std::size_t>(t)];
      for (std::size_t j = 0; j < blocks; ++j) {
        // Multiplying before dividing spreads the remainder over the blocks: a share of 10 in 4
        // blocks stops at 2, 5, 7 and 10.
        play_to(share * static_cast<std::int64_t>(j + 1) / static_cast<std::int64_t>(blocks));
        mine[j] = player.Tally();
      }
      // Plays the whole share when there are no blocks; otherwise the last block has already
      // reached it and this does nothing.
      play_to(share);
      tallies[static_cast<std::size_t>(t)] = player.Tally();
      const std::lock_guard lock(mutex);
      ++finished;
      all_done.notify_one();
    });
  }
  if (progress) {
    std::unique_lock lock(mutex);
    while (!all_done.wait_for(lock, std::chrono::milliseconds(100), [&] { return finished == threads; })) {
      // The lock is released during the callback, so a slow one does not hold up workers reporting
      // that they have finished.
      lock.unlock();
      progress(done.load(std::memory_order_relaxed), options.spins);
      lock.lock();
    }
  }
  for (auto& w : workers) w.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (progress) progress(options.spins, options.spins);

  SimulationTally total;
  // Merged in thread order, not in order of finishing, so the floating-point sums come out the
  // same on each run.
  for (const auto& t : tallies) total.Merge(t);
  SimulationResult result = Summarise(total, options.bet, seconds);
  for (std::size_t j = 0; j < blocks; ++j) {
    // Block snapshots are cumulative within a thread, so point j needs just snapshot j of each
    // thread.
    SimulationTally so_far;
    for (const auto& mine : block_tallies) so_far.Merge(mine[j]);
    const SimulationResult r = Summarise(so_far, options.bet, 0);
    result.series.push_back({so_far.spins, r.rtp, r.rtp_ci95_low, r.rtp_ci95_high, r.hit_frequency});
  }
  return result;
}

}  // namespace

SimulationResult Simulate(const SimulationOptions& options, const SimulationProgress& progress) {
  return RunPlayers<ShapedPlayer>(options, 0, progress);
}

SimulationResult SimulateBare(const SimulationOptions& options, const SimulationProgress& progress) {
  // The offset applies the same minimum of one thread as RunPlayers, so these streams begin right
  // after those Simulate uses with the same options.
  return RunPlayers<BarePlayer>(options, std::max(1, options.threads), progress);
}

SessionResult SimulateSessions(const SessionOptions& o) {
  SessionResult result;
  result.sessions = std::max(0, o.sessions);
  result.spins = std::max(0, o.spins);
  result.busted_within.assign(static_cast<std::size_t>(result.spins), 0);
  const SpinTable table(o.bet);
  GameRandom random(StreamSeed(o.seed, o.shaped ? SESSION_STREAM : BARE_SESSION_STREAM));
  double sum_credit = 0;
  std::int64_t spins_played = 0;
  for (int i = 0; i < result.sessions; ++i) {
    // Credit, spin count and lucky timer start afresh, but the generator runs on, so a session's
    // draws depend on how many the earlier ones took.
    std::int64_t credit = CREDITS;
    int spin_count = 0;
    int lucky_timer = 0;
    int n = 0;
    while (n < result.spins && CanSpin(credit, o.bet)) {
      credit -= o.bet;
      if (o.shaped) {
        credit += DecideTabled(table, credit, spin_count, lucky_timer, random).win;
      } else {
        // Separate declarators are evaluated left to right, which fixes the draw order. Calls
        // placed directly in Index's argument list would have no set order.
        const int a = random.Rand(0, SpinTable::STOPS), b = random.Rand(0, SpinTable::STOPS),
                  c = random.Rand(0, SpinTable::STOPS);
        credit += table.WinOfSlot(table.Slot(SpinTable::Index(a, b, c)));
      }
      ++spin_count;
      ++n;
    }
    spins_played += n;
    // A session whose last permitted spin leaves too little credit counts as busted too. n > 0
    // leaves out sessions that could not afford a first spin and keeps n - 1 a valid index.
    if (n > 0 && !CanSpin(credit, o.bet)) {
      ++result.busted;
      ++result.busted_within[static_cast<std::size_t>(n - 1)];
    }
    // Credit 1999 falls in bin 39 and 2000 in bin 40; 5000 would give 100 and is held at 40, the
    // open-ended last bin.
    const auto bin = std::min<std::int64_t>(credit / SessionResult::CREDIT_BIN, SessionResult::CREDIT_BINS - 1);
    ++result.final_credit[static_cast<std::size_t>(bin)];
    sum_credit += static_cast<double>(credit);
  }
  // Turns busts at exactly spin n into busts within the first n: 0, 2, 1 becomes 0, 2, 3.
  for (std::size_t n = 1; n < result.busted_within.size(); ++n) result.busted_within[n] += result.busted_within[n - 1];
  if (result.sessions > 0) {
    result.mean_final_credit = sum_credit / result.sessions;
    result.mean_spins = static_cast<double>(spins_played) / result.sessions;
  }
  return result;
}

}  // namespace quintaro
