/*
 * Checks the list of recent spins, stored as text, and the meters that account for the player's
 * credit. RecallOf derives nudges, type and win from the stops, and FormatRecall and ParseRecall
 * carry the records to text and back, dropping any whose fields contradict each other.
 */
#include "engine/SpinRecall.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Meters.h"
#include "engine/WinEvaluation.h"

namespace quintaro {
namespace {

RecalledSpin Spin(std::array<int, REEL_SIZE> stops, int bet = 3, std::int64_t before = 500, bool recovered = false) {
  // The win is known only once the stops are evaluated, so a first record with a dummy final
  // credit supplies it. The second gets the balance that fits: 500 - 3 + 600 = 1,097 for three red
  // sevens.
  const RecalledSpin s = RecallOf("2026-12-23 10:00:05", bet, stops, before, 0, recovered);
  return RecallOf(s.time, bet, stops, before, before - bet + s.win, recovered);
}

TEST(SpinRecall, RecordsReadBackNewestFirstAndKeepTen) {
  std::vector<RecalledSpin> spins;
  // Spin i starts from a credit of 1000 + i, which identifies it later. The newest, i = 11, sits
  // at index 0, so the recovered spin, i = 4, is found at index 7.
  for (int i = 0; i < 12; ++i) spins = WithNewest(spins, Spin({i, (i * 5) % 22, (i * 7) % 22}, 1 + i % 3, 1000 + i, i == 4));
  ASSERT_EQ(spins.size(), 10u);
  EXPECT_EQ(spins.front().before, 1011);  // the twelfth
  EXPECT_EQ(spins.back().before, 1002);   // the third; the first two dropped out
  EXPECT_EQ(ParseRecall(FormatRecall(spins)), spins);
  EXPECT_TRUE(ParseRecall(FormatRecall(spins))[7].recovered);
  EXPECT_TRUE(ParseRecall("").empty());
}

TEST(SpinRecall, TheStopsDecideNudgesSymbolsAndPay) {
  // Reel 1 stops at 19, the marked bar 53 below the payline: it nudges up, rests at 18 and pays with 53.
  const RecalledSpin nudged = Spin({6, 19, 4});
  EXPECT_EQ(nudged.nudges, (std::array<int, REEL_SIZE>{0, 1, 0}));
  EXPECT_EQ(nudged.Rest(), (std::array<int, REEL_SIZE>{6, 18, 4}));
  EXPECT_EQ(nudged.Symbols()[1], 53);
  // Three red sevens (strip indices 6, 8 and 12) at bet 3.
  const RecalledSpin sevens = Spin({6, 8, 12});
  EXPECT_EQ(sevens.Symbols(), (std::array<int, REEL_SIZE>{2, 2, 2}));
  EXPECT_EQ(sevens.type, 3);
  EXPECT_EQ(sevens.win, 600);
  EXPECT_EQ(WinTypeLabel(sevens.type), "triple red 7");
}

TEST(SpinRecall, ARecordThatDoesNotHoldTogetherDropsOutAlone) {
  const RecalledSpin good = Spin({6, 8, 12});
  const std::string ok = FormatRecall({good});
  auto with = [&](std::size_t field, const std::string& value) {
    std::vector<std::string> f;
    for (std::size_t from = 0; from <= ok.size();) {
      const std::size_t bar = std::min(ok.find('|', from), ok.size());
      f.push_back(ok.substr(from, bar - from));
      from = bar + 1;
    }
    f[field] = value;
    std::string out;
    for (const auto& p : f) out += (out.empty() ? "" : "|") + p;
    return out;
  };
  const std::string bad[] = {
      with(0, ""),          with(0, "2026;12"), with(1, "4"),  with(2, "22"), with(3, "-1"),
      with(5, "1"),         with(9, "601"),     with(8, "4"),  with(10, "-5"), with(12, "2"),
      ok + "|1",            "garbage",
  };
  for (const std::string& record : bad) {
    // The bad record goes first, so the parser has to get past it to reach the good one. A
    // semicolon inside the time splits it in two, and both pieces must drop out.
    const auto spins = ParseRecall(record + ";" + ok);
    ASSERT_EQ(spins.size(), 1u) << record;
    EXPECT_EQ(spins[0], good) << record;
  }
}

TEST(Meters, AccountForEveryCreditAndRebaseOntoAStoredOne) {
  Meters m;
  m.baseline = 300;
  m.CountSpin(3, 0);
  m.CountSpin(3, 600);
  m.CountFree(FreeSource::Hourly, 50);
  m.CountFree(FreeSource::Daily, 250);
  m.CountFree(FreeSource::Video, 30);
  EXPECT_EQ(m.ExpectedCredit(), 300 + 330 + 600 - 6);
  EXPECT_EQ(m.spins, 2);
  EXPECT_EQ(m.biggest, 600);
  EXPECT_DOUBLE_EQ(*m.SeenReturn(), 100.0);
  // Without any stake there is no return to compute, so the result is empty.
  EXPECT_FALSE(Meters{}.SeenReturn());

  const Meters counted = m;
  // Only the baseline moves. The counts account for 330 + 600 - 6 = 924, so it becomes 999,075
  // here and -924 for a credit of 0.
  m.Rebase(999999);
  EXPECT_EQ(m.ExpectedCredit(), 999999);
  EXPECT_EQ(m.won, counted.won);
  m.Rebase(0);  // below what the counts alone account for: the baseline goes negative
  EXPECT_EQ(m.ExpectedCredit(), 0);
  EXPECT_LT(m.baseline, 0);
}

}  // namespace
}  // namespace quintaro
