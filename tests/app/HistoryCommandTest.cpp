// `quintaro history` run as the real executable beside a store held open the way a running game
// holds it, and beside one no game has open.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/PrefKeys.h"
#include "game/SecurePrefs.h"
#include "game/StoredRecall.h"
#include "platform/system/DirLock.h"
#include "platform/store/SqliteStore.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TraceLines.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;
using testing::TraceLine;
using testing_support::TempDir;

// Runs the real program as a child process, so the command opens the store from outside this one.
// Anything in `more` goes after --data-dir, and the result carries the exit code, stdout and
// stderr.
test::ProgramResult History(const fs::path& dataDir, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"history", "--data-dir", dataDir.string()};
  args.insert(args.end(), more.begin(), more.end());
  return test::RunProgram(QUINTARO_EXE, args);
}

// Compares file names alone: a file that only changes its contents or size goes unnoticed. The set
// makes the unspecified order of directory_iterator harmless.
std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The objects of the "recall" array of the command's JSON (flat apart from integer arrays).
std::vector<TraceLine> RecallObjects(const std::string& json) {
  std::vector<TraceLine> out;
  const std::size_t from = json.find("\"recall\": [");
  // The array's end is found by the key after it, so "meters" must directly follow "recall" in the
  // output.
  const std::size_t to = json.find("], \"meters\"");
  if (from == std::string::npos || to == std::string::npos) return out;
  // With an empty array the next '{' is the one of "meters", past `to`, and the loop adds nothing.
  // The first '}' ends an object because none is nested.
  for (std::size_t at = json.find('{', from); at != std::string::npos && at < to; at = json.find('{', at + 1))
    out.push_back({json.substr(at, json.find('}', at) - at + 1)});
  return out;
}
// Without the key, find gives npos and substr throws std::out_of_range, which fails the test.
TraceLine Meters(const std::string& json) { return {json.substr(json.find("\"meters\":"))}; }

// A store with three settled spins and a reward, as a game leaves it.
void Play(SecurePrefs& prefs) {
  // The qualified name is needed: the function Meters above hides the type of that name here.
  quintaro::Meters m;
  m.baseline = 300;
  std::int64_t credit = 300;
  const std::array<std::array<int, REEL_SIZE>, 3> stops{{{6, 8, 12}, {6, 19, 4}, {0, 0, 0}}};
  for (std::size_t i = 0; i < stops.size(); ++i) {
    RecalledSpin s = RecallOf("2026-12-23 10:00:0" + std::to_string(i), 3, stops[i], credit, 0, i == 2);
    // Each spin's `after` becomes the next one's `before`. The first goes 300 - 3 + 600 = 897, the
    // figures the test below expects.
    s.after = credit - 3 + s.win;
    credit = s.after;
    m.CountSpin(3, s.win);
    AddToRecall(prefs, s);
  }
  // The reward goes into the meters and the credit alike, so that the reported credit and
  // expected_credit agree.
  m.CountFree(FreeSource::Daily, 250);
  credit += 250;
  WriteMeters(prefs, {}, m);
  prefs.SetLong(prefkey::CREDIT, credit);
}

TEST(HistoryCommand, ReadsBesideARunningGameWithoutWritingOrLocking) {
  TempDir dir;
  auto lock = DirLock::Take(dir.path());  // a game holds the directory
  ASSERT_TRUE(lock.lock);
  auto opened = SqliteStore::Open(dir.path(), VirtualClock());
  ASSERT_TRUE(opened.store) << opened.error;
  SecurePrefs prefs(*opened.store);
  Play(prefs);
  // Taken while the store is open, so any side files SQLite keeps next to the database are in it
  // already.
  const auto before = Listing(dir.path());

  const auto json = History(dir.path(), {"--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.err, "");
  const auto spins = RecallObjects(json.out);
  ASSERT_EQ(spins.size(), 3u) << json.out;
  // Newest first: the recovered spin of three wilds, then the nudge, then the red sevens.
  EXPECT_EQ(spins[0].Int("win"), 10000);
  EXPECT_TRUE(spins[0].Bool("recovered"));
  // The middle reel was stopped at 19 and came to rest at 18, a nudge of one; the outer reels
  // stayed at 6 and 4.
  EXPECT_EQ(spins[1].Ints("nudges"), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(spins[1].Ints("rest"), (std::vector<int>{6, 18, 4}));
  EXPECT_EQ(spins[2].Ints("symbols"), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(spins[2].Str("label"), "triple red 7");
  EXPECT_EQ(spins[2].Int("win"), 600);
  EXPECT_EQ(spins[2].Int("before"), 300);
  EXPECT_EQ(spins[2].Int("after"), 897);
  EXPECT_EQ(spins[2].Str("time"), "2026-12-23 10:00:00");
  const TraceLine meters = Meters(json.out);
  EXPECT_EQ(meters.Int("spins"), 3);
  // Three spins at a bet of 3.
  EXPECT_EQ(meters.Int("bet"), 9);
  EXPECT_EQ(meters.Int("daily"), 250);
  EXPECT_EQ(meters.Int("biggest_win"), spins[0].Int("win"));
  EXPECT_EQ(meters.Int("credit"), meters.Int("expected_credit"));

  const auto text = History(dir.path());
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("triple red 7"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("recovered"), std::string::npos);
  EXPECT_NE(text.out.find(": holds"), std::string::npos);
  EXPECT_EQ(Listing(dir.path()), before);

  // The game goes: a reader on the closed store leaves no journal of its own behind.
  opened.store.reset();
  lock.lock.reset();
  // Listed afresh, since closing a SQLite database can remove its side files and `before` may no
  // longer match.
  const auto closed = Listing(dir.path());
  // The JSON must be the same byte for byte whether or not a game has the store open.
  EXPECT_EQ(History(dir.path(), {"--json"}).out, json.out);
  EXPECT_EQ(Listing(dir.path()), closed);
}

TEST(HistoryCommand, NothingPlayedIsAnEmptyRecallAndBadInputIsOneLine) {
  TempDir dir;
  const auto empty = History(dir.path(), {"--json"});
  ASSERT_EQ(empty.exit_code, 0) << empty.err;
  EXPECT_TRUE(RecallObjects(empty.out).empty());
  // With no store to read, the baseline is still reported as 300.
  EXPECT_EQ(Meters(empty.out).Int("baseline"), 300);
  EXPECT_TRUE(Listing(dir.path()).empty());  // nothing created

  // An unknown option and an option without its value both exit with 2. They bypass History, which
  // puts a data directory in every call.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"history", "--frobnicate"}, {"history", "--data-dir"}}) {
    const auto bad = test::RunProgram(QUINTARO_EXE, args);
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
  }
  // This text lacks the header of a SQLite database; such a store gives exit code 3, apart from
  // the 2 for bad arguments.
  testing_support::WriteFile(dir / "prefs.sqlite", "not a database at all, just some bytes of text");
  const auto broken = History(dir.path());
  EXPECT_EQ(broken.exit_code, 3);
  EXPECT_EQ(std::count(broken.err.begin(), broken.err.end(), '\n'), 1) << broken.err;
  // The reader leaves the damaged store under its own name and adds nothing beside it; setting it
  // aside is left to the game.
  EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"prefs.sqlite"}));
}

}  // namespace
}  // namespace quintaro
