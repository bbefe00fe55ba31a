// A store that holds values the game never writes (a damaged file, a row copied under another key,
// a support tool used carelessly) must still give a game that plays by the rules: bets of 1..3 that
// cost what they say, balances and totals that never go negative or wrap.
#include "game/PrefKeys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "engine/PendingSpin.h"
#include "game/SecurePrefs.h"
#include "support/CaseNames.h"
#include "support/GameSession.h"

namespace quintaro {
namespace {

constexpr std::int64_t MAX64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int32_t MAX32 = std::numeric_limits<std::int32_t>::max();

struct HostileCase {
  const char* name;
  std::function<void(SecurePrefs&)> stored;
  // What the game reads it as: the balance and bet it starts with, and the win total, spin count
  // and open count it counts on from.
  std::int64_t credit = 300;
  int bet = 3;
  std::int64_t winAll = 0;
  std::int32_t spinCount = 0;
  std::int32_t openCount = 0;
};
std::ostream& operator<<(std::ostream& os, const HostileCase& c) { return os << c.name; }

auto Int(const char* key, std::int32_t v) {
  return [=](SecurePrefs& p) { p.SetInt(key, v); };
}
auto Long(const char* key, std::int64_t v) {
  return [=](SecurePrefs& p) { p.SetLong(key, v); };
}
// a + b, stopping at the ends of a's type.
template <class T>
T Sum(T a, std::int64_t b) {
  const std::int64_t top = std::numeric_limits<T>::max(), bottom = std::numeric_limits<T>::min();
  if (b >= 0 && a > top - b) return static_cast<T>(top);
  if (b < 0 && a < bottom - b) return static_cast<T>(bottom);
  return static_cast<T>(a + b);
}

class HostileStore : public ::testing::TestWithParam<HostileCase> {};

// Plays spins until one wins (at most 60), then takes the 4-hour reward, checking every spin
// against the trace: the bet taken is 1..3 and is what the credit went down by; the win is what it
// went up by, unless that would pass the largest balance, where it stops. The totals and counts
// grow the same way from what was read.
TEST_P(HostileStore, PlaysByTheRules) {
  const HostileCase& c = GetParam();
  testing::GameSession s(testing::WithPrefs([&](SecurePrefs& p) {
    c.stored(p);
    p.SetString("hourly", "2026-12-23 09:00:00");  // due: the reward is taken below
  }));
  s.driver->TapNamed("close");  // the rules, when this start shows them
  EXPECT_EQ(s.game->Credit(), c.credit);
  EXPECT_EQ(s.game->Bet(), c.bet);

  std::int64_t wins = 0;
  int spins = 0;
  for (; spins < 60;) {
    s.ClearTrace();
    const std::int64_t before = s.game->Credit();
    s.Tap("spin");
    ++spins;
    for (int i = 0; i < 60 * 60 && s.game->IsSpinning(); ++i) s.Frames(1);
    ASSERT_FALSE(s.game->IsSpinning());
    const auto spin = s.Events("spin").at(0);
    const auto settle = s.Events("settle").at(0);
    const std::int64_t bet = spin.Int("bet");
    EXPECT_TRUE(bet >= 1 && bet <= 3) << bet;
    EXPECT_EQ(spin.Int("credit"), before - bet);
    const std::int64_t win = settle.Int("win");
    EXPECT_GE(win, 0);
    EXPECT_EQ(settle.Int("credit"), Sum(spin.Int("credit"), win));
    wins += win;
    if (win > 0) break;
  }
  EXPECT_GT(wins, 0) << "no win in 60 spins";
  s.Tap("free");
  const std::int64_t before = s.game->Credit();
  s.Tap("hourly");
  EXPECT_EQ(s.game->Credit(), Sum(before, 50));

  EXPECT_EQ(s.prefs.GetLong("Credit", -1), s.game->Credit());
  EXPECT_EQ(s.prefs.GetInt("Bet", -1), c.bet);
  EXPECT_EQ(s.prefs.GetLong("WinAll", -1), Sum(c.winAll, wins));
  EXPECT_EQ(s.prefs.GetInt("SpinCount", -1), Sum(c.spinCount, spins));
  EXPECT_EQ(s.prefs.GetInt("OpenCount", -1), Sum(c.openCount, 1));
}

// A spin left pending at the top of every range is recovered without wrapping any of them.
TEST(StoredValues, ARecoveredSpinStopsAtTheLargestValues) {
  testing::GameSession s(testing::WithPrefs([](SecurePrefs& p) {
    p.SetLong("Credit", MAX64);
    p.SetLong("WinAll", MAX64 - 5);
    p.SetInt("SpinCount", MAX32);
    // Three wilds on the payline at bet 3: the top win.
    p.SetString(prefkey::PENDING_SPIN, FormatPendingSpin({{0, 0, 0}, 1, 10000, 3}));
  }));
  ASSERT_EQ(s.Events("recovered").size(), 1u);
  EXPECT_EQ(s.Events("recovered")[0].Int("win"), 10000);
  EXPECT_EQ(s.game->Credit(), MAX64);
  EXPECT_EQ(s.prefs.GetLong("Credit", -1), MAX64);
  EXPECT_EQ(s.prefs.GetLong("WinAll", -1), MAX64);
  EXPECT_EQ(s.prefs.GetInt("SpinCount", -1), MAX32);
  EXPECT_EQ(s.prefs.GetString(prefkey::PENDING_SPIN, ""), "");
}

constexpr std::int64_t MIN64 = std::numeric_limits<std::int64_t>::min();

INSTANTIATE_TEST_SUITE_P(
    StoredValues, HostileStore,
    ::testing::Values(
        HostileCase{"bet minus five", Int("Bet", -5)},
        HostileCase{"bet zero", Int("Bet", 0)},
        HostileCase{"bet four", Int("Bet", 4)},
        HostileCase{"bet forty", Int("Bet", 40)},
        HostileCase{"bet largest int", Int("Bet", MAX32)},
        HostileCase{"bet one kept", Int("Bet", 1), 300, 1},
        HostileCase{"credit largest long", Long("Credit", MAX64), MAX64},
        HostileCase{"credit negative", Long("Credit", -5)},
        HostileCase{"credit smallest long", Long("Credit", MIN64)},
        HostileCase{"win total largest long", Long("WinAll", MAX64), 300, 3, MAX64},
        HostileCase{"win total negative", Long("WinAll", -7)},
        HostileCase{"win total smallest long", Long("WinAll", MIN64)},
        HostileCase{"spin count largest int", Int("SpinCount", MAX32), 300, 3, 0, MAX32},
        HostileCase{"spin count negative", Int("SpinCount", -9)},
        HostileCase{"open count largest int", Int("OpenCount", MAX32), 300, 3, 0, 0, MAX32},
        HostileCase{"open count negative", Int("OpenCount", -3)}),
    test::CaseName{});

}  // namespace
}  // namespace quintaro
