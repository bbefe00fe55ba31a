// The recall of the last spins and the balance check, end to end with the real executable: a
// headless session's spins as `quintaro history --json` lists them, a spin settled at the next
// start, a credit set by hand, and a store from before the meters.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TraceLines.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;
using testing::TraceLine;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

class RecallAndMeters : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path data() const { return dir / "data"; }

  test::ProgramResult Run(std::vector<std::string> args) {
    test::ProgramSetting setting;
    setting.env = {{"HOME", dir.path().string()}, {"XDG_CACHE_HOME", (dir / "cache").string()},
                   {"QUINTARO_DEBUG_LOG", (dir / "debug.log").string()}};
    return test::RunProgram(QUINTARO_EXE, args, setting);
  }
  // A headless session on the data directory; its trace.
  std::vector<TraceLine> Play(const std::string& script, int seed = 11) {
    WriteFile(dir / "script.txt", script);
    const auto r = Run({"--headless", "--seed", std::to_string(seed), "--now", "2026-12-23T10:00:00Z", "--data-dir",
                        data().string(), "--script", (dir / "script.txt").string(), "--trace", (dir / "t.jsonl").string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<TraceLine> trace;
    std::istringstream in(ReadFile(dir / "t.jsonl"));
    for (std::string l; std::getline(in, l);) trace.push_back({l});
    return trace;
  }
  std::vector<TraceLine> Events(const std::vector<TraceLine>& trace, const std::string& name) {
    std::vector<TraceLine> out;
    for (const auto& l : trace)
      if (l.Event() == name) out.push_back(l);
    return out;
  }
  // `quintaro history --json`: the recall's objects, and the rest (meters and credits) in one line.
  std::pair<std::vector<TraceLine>, TraceLine> History() {
    const auto r = Run({"history", "--data-dir", data().string(), "--json"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<TraceLine> spins;
    const std::size_t to = r.out.find("], \"meters\"");
    for (std::size_t at = r.out.find('{', 1); at != std::string::npos && at < to; at = r.out.find('{', at + 1))
      spins.push_back({r.out.substr(at, r.out.find('}', at) - at + 1)});
    return {spins, TraceLine{r.out.substr(r.out.find("\"meters\":"))}};
  }
};

std::string Spins(int n) {
  std::string s = "tap close\n";
  for (int i = 0; i < n; ++i) s += "tap spin\nwait 12\n";
  return s + "quit\n";
}

TEST_F(RecallAndMeters, TheLastTenOfTwelveSpinsAreListedAsTheTraceSettledThem) {
  const auto trace = Play(Spins(12));
  const auto spins = Events(trace, "spin"), settles = Events(trace, "settle");
  ASSERT_EQ(spins.size(), 12u);
  ASSERT_EQ(settles.size(), 12u);
  const auto [recall, rest] = History();
  ASSERT_EQ(recall.size(), 10u);
  for (std::size_t i = 0; i < recall.size(); ++i) {
    const std::size_t k = 11 - i;  // newest first
    const TraceLine& r = recall[i];
    EXPECT_EQ(r.Ints("stops"), spins[k].Ints("stops")) << "spin " << k + 1;
    EXPECT_EQ(r.Int("bet"), spins[k].Int("bet"));
    EXPECT_EQ(r.Int("win"), spins[k].Int("win"));
    EXPECT_EQ(r.Int("type"), settles[k].Int("type"));
    EXPECT_EQ(r.Ints("rest"), settles[k].Ints("rest"));
    EXPECT_EQ(r.Int("before"), spins[k].Int("credit") + spins[k].Int("bet"));
    EXPECT_EQ(r.Int("after"), settles[k].Int("credit"));
    EXPECT_FALSE(r.Bool("recovered"));
  }
  std::int64_t bet = 0, won = 0;
  for (const auto& s : spins) bet += s.Int("bet");
  for (const auto& s : settles) won += s.Int("win");
  EXPECT_EQ(rest.Int("spins"), 12);
  EXPECT_EQ(rest.Int("bet"), bet);
  EXPECT_EQ(rest.Int("won"), won);
  EXPECT_EQ(rest.Int("credit"), settles.back().Int("credit"));
  EXPECT_EQ(rest.Int("expected_credit"), rest.Int("credit"));
  // The next start finds the balance as the meters say.
  EXPECT_TRUE(Events(Play("quit\n"), "balance_mismatch").empty());
}

TEST_F(RecallAndMeters, ASpinSettledAtTheNextStartIsRecalledAsRecovered) {
  // Quit right after the tap: the spin is settled by the next start.
  const auto tapped = Events(Play("tap close\ntap spin\nquit\n", 4), "spin");
  ASSERT_EQ(tapped.size(), 1u);
  const auto restart = Play("quit\n");
  ASSERT_EQ(Events(restart, "recovered").size(), 1u);
  EXPECT_TRUE(Events(restart, "balance_mismatch").empty());
  const auto [recall, rest] = History();
  ASSERT_EQ(recall.size(), 1u);
  EXPECT_TRUE(recall[0].Bool("recovered"));
  EXPECT_EQ(recall[0].Ints("stops"), tapped[0].Ints("stops"));
  EXPECT_EQ(recall[0].Int("win"), tapped[0].Int("win"));
  EXPECT_EQ(recall[0].Int("before"), 300);
  EXPECT_EQ(recall[0].Int("after"), 300 - tapped[0].Int("bet") + tapped[0].Int("win"));
  EXPECT_EQ(rest.Int("spins"), 1);
}

TEST_F(RecallAndMeters, ACreditSetByHandIsFoundOnceAndThePlayGoesOnWithIt) {
  Play(Spins(2));
  ASSERT_EQ(Run({"prefs", "--data-dir", data().string(), "set", "Credit", "999999"}).exit_code, 0);
  const auto first = Play("quit\n");
  const auto found = Events(first, "balance_mismatch");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Int("credit"), 999999);
  EXPECT_NE(found[0].Int("expected"), 999999);
  EXPECT_EQ(Events(first, "start")[0].Int("credit"), 999999);
  int notices = 0;
  for (const auto& p : Events(first, "popup")) notices += p.Str("name") == "balance" && p.Bool("open");
  EXPECT_EQ(notices, 1);
  const std::string log = ReadFile(dir / "debug.log");
  EXPECT_NE(log.find("999999"), std::string::npos) << log;
  EXPECT_NE(log.find(std::to_string(found[0].Int("expected"))), std::string::npos) << log;
  // Counted from the stored credit from now on: the next start is quiet.
  EXPECT_TRUE(Events(Play("quit\n"), "balance_mismatch").empty());
  EXPECT_EQ(History().second.Int("expected_credit"), 999999);
}

TEST_F(RecallAndMeters, AStoreFromBeforeTheMetersStartsThemQuietlyFromItsCredit) {
  // What an earlier version leaves: a balance and counts, no meters and no recall.
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"Credit", "1234"}, {"SpinCount", "50"}, {"WinAll", "4000"}, {"OpenCount", "9"}})
    ASSERT_EQ(Run({"prefs", "--data-dir", data().string(), "set", key, value}).exit_code, 0);
  const auto first = Play("tap spin\nwait 12\nquit\n");
  EXPECT_TRUE(Events(first, "balance_mismatch").empty());
  EXPECT_TRUE(Events(Play("quit\n"), "balance_mismatch").empty());
  const auto [recall, rest] = History();
  EXPECT_EQ(recall.size(), 1u);
  EXPECT_EQ(rest.Int("baseline"), 1234);
  EXPECT_EQ(rest.Int("spins"), 1) << "the meters count from this version on";
}

// The long run: over 10,000 spins in five sessions a day apart, with the 4-hour and daily rewards
// and a watched video every few hundred spins, every start finds the stored credit to be what the
// meters account for.
// Under the sanitizers the game runs ten times slower, and under wine (the Windows build's tests)
// every commit's sync is slower still: a tenth of the run there.
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int LONG_RUN_SHARE = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr int LONG_RUN_SHARE = 10;
#else
constexpr int LONG_RUN_SHARE = 1;
#endif
#else
constexpr int LONG_RUN_SHARE = 1;
#endif

TEST_F(RecallAndMeters, TenThousandSpinsWithRewardsAndVideosKeepTheBalance) {
  ASSERT_EQ(Run({"prefs", "--data-dir", data().string(), "set", "Credit", "200000"}).exit_code, 0);
  std::string session = "key escape\n";  // the rules, at the first starts
  for (int i = 0; i < 2400 / LONG_RUN_SHARE; ++i) {  // a tap now and then falls in a long count-up and spins nothing
    if (i % 400 == 0)
      session += "tap free\nwait 2\ntap hourly\ntap daily\ntap video\nwait 40\ntap adclose\nwait 2\nkey escape\nwait 3\n"
                 "tap adclose\nwait 1\n";
    // Esc answers a review request as "LATER".
    session += "tap spin\nwait 4\nkey escape\n";
  }
  WriteFile(dir / "long.txt", session + "quit\n");
  std::int64_t free = 0;
  for (int day = 0; day < 5; ++day) {
    const std::string now = "2027-01-0" + std::to_string(day + 1) + "T10:00:00Z";
    const auto r = Run({"--headless", "--seed", std::to_string(day + 1), "--now", now, "--data-dir", data().string(),
                        "--script", (dir / "long.txt").string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(Events(Play("quit\n"), "balance_mismatch").empty()) << "after day " << day + 1;
    const TraceLine meters = History().second;
    EXPECT_EQ(meters.Int("credit"), meters.Int("expected_credit")) << "day " << day + 1;
    free = meters.Int("hourly") + meters.Int("daily") + meters.Int("video");
  }
  const TraceLine meters = History().second;
  EXPECT_GE(meters.Int("spins"), 10000 / LONG_RUN_SHARE);
  EXPECT_GT(meters.Int("video"), 0);
  EXPECT_GT(meters.Int("daily"), 0);
  EXPECT_GT(meters.Int("hourly"), 0);
  EXPECT_EQ(free, meters.Int("hourly") + meters.Int("daily") + meters.Int("video"));
}

}  // namespace
}  // namespace quintaro
