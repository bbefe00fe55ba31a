// Scripted sessions through the real executable: the QA record must replay exactly, and a bad
// script must stop with its line number.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// `args` after the executable, split at spaces (the temporary paths have none), with `setting`'s
// changes to the environment.
int RunQuintaro(const std::string& args, const test::ProgramSetting& setting = {}) {
  std::vector<std::string> argv;
  std::istringstream words(args);
  for (std::string w; words >> w;) argv.push_back(w);
  return test::RunProgram(QUINTARO_EXE, argv, setting).exit_code;
}

TEST(HeadlessSession, TheSameSeedStartAndScriptGiveTheSameTrace) {
  TempDir dir;
  // The rules greet the first starts and cover the machine until closed.
  WriteFile(dir / "script.txt", "tap close\ntap spin\nwait 6\ntap betone\ntap spin\nwait 6\ntap betmax\nwait 8\nquit\n");
  std::string traces[2];
  for (int i = 0; i < 2; ++i) {
    const std::string data = (dir / ("data" + std::to_string(i))).string();
    const std::string trace = (dir / ("trace" + std::to_string(i) + ".jsonl")).string();
    ASSERT_EQ(RunQuintaro("--headless --seed 77 --now 2026-12-23T10:00:00Z --data-dir " + data + " --script " +
                  (dir / "script.txt").string() + " --trace " + trace),
              0);
    traces[i] = ReadFile(trace);
  }
  EXPECT_NE(traces[0].find("\"event\": \"settle\""), std::string::npos);
  EXPECT_EQ(traces[0], traces[1]);
}

// A session's debug log is debug.log in its data directory, in every build: a QUINTARO_ADS entry
// that does not parse is told there.
TEST(HeadlessSession, TheDebugLogIsAFileInTheDataDirectory) {
  TempDir dir;
  WriteFile(dir / "script.txt", "wait 2\nquit\n");
  const std::string script = " --script " + (dir / "script.txt").string();
  ASSERT_EQ(RunQuintaro("--headless --data-dir " + (dir / "data").string() + script,
                        {{{"QUINTARO_DEBUG_LOG", std::nullopt}, {"QUINTARO_ADS", "banner=sometimes"}}, {}}),
            0);
  const std::string log = ReadFile(dir / "data" / "debug.log");
  EXPECT_NE(log.find("banner=sometimes"), std::string::npos) << log;
  EXPECT_NE(log.find("HandleInterstitialLoaded event received."), std::string::npos) << log;

  ASSERT_EQ(RunQuintaro("--headless --data-dir " + (dir / "quiet").string() + script,
                        {{{"QUINTARO_DEBUG_LOG", "off"}, {"QUINTARO_ADS", "banner=sometimes"}}, {}}),
            0);
  EXPECT_FALSE(std::filesystem::exists(dir / "quiet" / "debug.log"));
}

// The meters draw Latin digits in every locale: under Arabic they look exactly as under C.
TEST(HeadlessSession, AnArabicLocaleShowsTheMetersAsTheCLocaleDoes) {
  TempDir dir;
  WriteFile(dir / "script.txt", "tap close\ntap spin\nwait 8\nscreenshot " + (dir / "shot.png").string() + "\nquit\n");
  std::string shots[2];
  const char* langs[] = {"C", "ar_EG.UTF-8"};
  for (int i = 0; i < 2; ++i) {
    const std::string data = (dir / ("data" + std::to_string(i))).string();
    ASSERT_EQ(RunQuintaro("--headless --seed 5 --now 2026-12-23T10:00:00Z --data-dir " + data + " --script " +
                              (dir / "script.txt").string(),
                          {{{"LC_ALL", std::nullopt}, {"LC_NUMERIC", std::nullopt}, {"LC_MESSAGES", std::nullopt},
                            {"LANG", langs[i]}},
                           {}}),
              0);
    shots[i] = ReadFile(dir / "shot.png");
  }
  ASSERT_FALSE(shots[0].empty());
  EXPECT_TRUE(shots[0] == shots[1]) << "the screens differ";
}

TEST(HeadlessSession, ABadScriptLineStopsTheRun) {
  TempDir dir;
  WriteFile(dir / "script.txt", "wait 1\nfly away\n");
  EXPECT_NE(RunQuintaro("--headless --data-dir " + (dir / "data").string() + " --script " + (dir / "script.txt").string()), 0);
  EXPECT_EQ(RunQuintaro("--headless --seed x"), 2);
}

// --store-sync off is a QA run's: the start line names it, the rest of the trace is the same as
// with the disk waited for, and a player's window game refuses it.
TEST(HeadlessSession, StoreSyncOffIsNamedInTheStartLineAndOnlyThere) {
  TempDir dir;
  WriteFile(dir / "script.txt", "tap close\ntap spin\nwait 6\ntap spin\nwait 6\nquit\n");
  std::string traces[2];
  for (int i = 0; i < 2; ++i) {
    const std::string trace = (dir / ("trace" + std::to_string(i))).string();
    ASSERT_EQ(RunQuintaro("--headless --seed 3 --now 2026-12-23T10:00:00Z --data-dir " +
                          (dir / ("data" + std::to_string(i))).string() + " --script " + (dir / "script.txt").string() +
                          " --trace " + trace + (i == 1 ? " --store-sync off" : " --store-sync full")),
              0);
    traces[i] = ReadFile(trace);
  }
  EXPECT_EQ(traces[0].find("store_sync"), std::string::npos);
  const std::size_t start = traces[1].find("\"event\": \"start\"");
  ASSERT_NE(start, std::string::npos);
  const std::size_t line_end = traces[1].find('\n', start);
  EXPECT_NE(traces[1].substr(start, line_end - start).find("\"store_sync\": \"off\""), std::string::npos) << traces[1];
  EXPECT_EQ(traces[1].find("store_sync", line_end), std::string::npos);
  std::string without = traces[1];
  without.erase(without.find(", \"store_sync\": \"off\""), std::string(", \"store_sync\": \"off\"").size());
  EXPECT_EQ(without, traces[0]);

  for (const char* args : {"--store-sync off", "--store-sync full --frames 1", "--headless --store-sync sometimes"}) {
    const auto r = test::RunProgram(QUINTARO_EXE, [&] {
      std::vector<std::string> argv;
      std::istringstream words(args);
      for (std::string w; words >> w;) argv.push_back(w);
      return argv;
    }());
    EXPECT_EQ(r.exit_code, 2) << args;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find("--store-sync"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace quintaro
