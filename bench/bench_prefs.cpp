// One settlement through the store as the game makes it: its reads (the total won, the spin
// count) and its one transaction of six entries, through SecurePrefs over the guarded SQLite
// store, beside the same reads and rows of plain text through SQLite alone, with the same
// settings (WAL, synchronous=FULL). The secure layer may cost at most 1.5 times the plain one.
// Key derivation happens once, before any timing, as it does once per process in the game; its
// cost is shown on its own. The store lives under $TMPDIR (the system's temporary directory).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "game/SecurePrefs.h"
#include "platform/store/Crypto.h"
#include "platform/store/GuardedStore.h"
#include "platform/store/SqliteStore.h"

#include "BenchDir.h"

namespace {

using namespace quintaro;

std::unique_ptr<SqliteStore> OpenStore(const BenchDir& dir) {
  VirtualClock clock;
  auto r = SqliteStore::Open(dir.path(), clock);
  if (!r.store) throw std::runtime_error(r.error);
  return std::move(r.store);
}

// What one settled spin changes: the credit, the total won, the bet, the spin count and where
// the reels came to rest.
struct Settlement {
  std::int64_t credit = 300, winAll = 0;
  std::int32_t bet = 3, spinCount = 0;
  std::string reels = "6|16|4";
  void Next() {
    ++spinCount;
    credit += spinCount % 7 == 0 ? 20 : -3;
    winAll += spinCount % 7 == 0 ? 23 : 0;
    reels = std::to_string(spinCount % 22) + "|16|4";
  }
};

// The game's settlement: what it reads, then one transaction.
void SettleSecure(SecurePrefs& prefs, const Settlement& s) {
  benchmark::DoNotOptimize(prefs.GetLong("WinAll", prefs.GetInt("WinAll", 0)));
  benchmark::DoNotOptimize(prefs.GetInt("SpinCount", 0));
  auto batch = prefs.Transaction();
  prefs.SetLong("Credit", s.credit);
  prefs.SetLong("WinAll", s.winAll);
  prefs.SetInt("Bet", s.bet);
  prefs.SetInt("SpinCount", s.spinCount);
  prefs.SetString("Reel1", s.reels);
  prefs.SetString("PendingSpin", "");
}

void BM_SettlementSecure(benchmark::State& state) {
  SecurePrefs::Derive();
  BenchDir dir;
  GuardedStore store(OpenStore(dir));
  SecurePrefs prefs(store);
  Settlement s;
  for (auto _ : state) {
    s.Next();
    SettleSecure(prefs, s);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettlementSecure);

void BM_SettlementPlain(benchmark::State& state) {
  BenchDir dir;
  auto store = OpenStore(dir);
  Settlement s;
  for (auto _ : state) {
    s.Next();
    benchmark::DoNotOptimize(store->GetString("WinAll"));
    benchmark::DoNotOptimize(store->GetString("WinAll"));
    benchmark::DoNotOptimize(store->GetString("SpinCount"));
    store->Begin();
    store->SetString("Credit", std::to_string(s.credit));
    store->SetString("WinAll", std::to_string(s.winAll));
    store->SetString("Bet", std::to_string(s.bet));
    store->SetString("SpinCount", std::to_string(s.spinCount));
    store->SetString("Reel1", s.reels);
    store->SetString("PendingSpin", "");
    store->Commit();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettlementPlain);

// The secure layer's share alone: the same settlement hashed and encrypted into memory.
void BM_SettlementCryptoOnly(benchmark::State& state) {
  SecurePrefs::Derive();
  MemoryStore store;
  SecurePrefs prefs(store);
  Settlement s;
  for (auto _ : state) {
    s.Next();
    SettleSecure(prefs, s);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettlementCryptoOnly);

// The slowest of 20,000 settlements on the real store, each one transaction as the
// frame thread makes them: no settlement may stall its frame on the store (over 4 ms), as
// SQLite's automatic checkpoint did inside the commit that crossed its threshold. In play a
// settlement comes seconds after the last; here the store gets that quiet moment, untimed, every
// 200 settlements (more often than the WAL reaches its checkpoint threshold).
void BM_SlowestOf20000Settlements(benchmark::State& state) {
  SecurePrefs::Derive();
  for (auto _ : state) {
    BenchDir dir;
    auto store = OpenStore(dir);
    SecurePrefs prefs(*store);
    Settlement s;
    double slowest = 0, total = 0;
    int over = 0;
    for (int i = 0; i < 20'000; ++i) {
      s.Next();
      const auto t0 = std::chrono::steady_clock::now();
      SettleSecure(prefs, s);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      slowest = std::max(slowest, ms);
      total += ms;
      over += ms > 4.0;
      // Longer than the quiet the store's background checkpoint waits for.
      if (i % 200 == 199) std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["mean_ms"] = total / 20'000;
    state.counters["over_4ms"] = over;
  }
}
BENCHMARK(BM_SlowestOf20000Settlements)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the game pays once per process: the two 1000-iteration derivations.
void BM_KeyDerivationOnce(benchmark::State& state) {
  const crypto::Bytes salt(8, 0x5a);
  for (auto _ : state) {
    benchmark::DoNotOptimize(crypto::Pbkdf2HmacSha1(crypto::AsBytes("a 33-character key name phrase..."), salt, 1000, 16));
    benchmark::DoNotOptimize(crypto::Pbkdf2HmacSha1(crypto::AsBytes("a 33-character value phrase......"), salt, 1000, 48));
  }
}
BENCHMARK(BM_KeyDerivationOnce);

}  // namespace

BENCHMARK_MAIN();
