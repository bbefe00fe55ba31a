// Scripted sessions through the real executable: the QA record must replay exactly, and a bad
// script must stop with its line number.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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

// The whole game played from the keyboard alone, as a player who cannot use a pointer would: no
// line of the script is a tap. Each step shows in the trace, in order.
TEST(HeadlessSession, AKeyboardOnlySessionTakesTheWholeTour) {
  TempDir dir;
  const char* script =
      "# the first start: the rules greet it; the 4-hour reward falls due after ten minutes\n"
      "wait 601\n"
      "key tab\nkey return\nwait 0.1\n"                     // the rules' close: the focus goes to settings
      "key shift+tab\nkey return\nwait 8\n"                 // back past the first button: spin
      "key left\nkey left\nkey return\nwait 0.1\n"          // bet one: the bet goes to 1
      "key right\nkey right\nkey return\nwait 8\n"          // and spin at 1
      "key left\nkey left\nkey left\nkey left\nkey return\nwait 2\n"  // free credits
      "key tab\nkey return\nwait 0.1\n"                     // the 4-hour reward; the focus goes on to the video
      "key return\nwait 35\n"                               // watch it to its end
      "key escape\nwait 1\n"                                // close the popup (no ad after a video)
      "key s\nwait 0.1\n"                                   // settings
      "key tab\nkey return\nwait 0.1\n"                     // sound off
      "key tab\nkey return\nwait 1\n"                       // achievements: sign in first
      "key tab\nkey return\nwait 1\n"                       // SIGN IN, then the board opens
      "key escape\nwait 0.1\n"
      "key tab\nkey return\nwait 1\n"                       // the leaderboard
      "key escape\nwait 0.1\n"
      "key escape\nwait 1\n"                                // close settings: an interstitial
      "key escape\nwait 1\n"                                // closes it once it can be closed
      "key ctrl+q\n";
  WriteFile(dir / "script.txt", script);
  const std::string trace = (dir / "trace.jsonl").string();
  ASSERT_EQ(RunQuintaro("--headless --seed 3 --now 2026-12-23T10:00:00Z --data-dir " + (dir / "data").string() +
                        " --script " + (dir / "script.txt").string() + " --trace " + trace),
            0);
  const std::string text = ReadFile(trace);
  EXPECT_EQ(text.find("\"event\": \"tap\""), std::string::npos);
  const char* steps[] = {
      R"("event": "popup", "name": "rules", "open": false)",
      R"("event": "spin", "bet": 3)",
      R"("event": "focus", "name": "betone")",
      R"("event": "spin", "bet": 1)",
      R"("event": "popup", "name": "free", "open": true)",
      R"("event": "reward", "reward": "hourly")",
      R"("event": "reward", "reward": "video")",
      R"("event": "popup", "name": "free", "open": false)",
      R"("event": "sound_switch", "on": false)",
      R"("event": "popup", "name": "achievements", "open": true)",
      R"("event": "popup", "name": "achievements", "open": false)",
      R"("event": "popup", "name": "leaderboard", "open": true)",
      R"("event": "popup", "name": "leaderboard", "open": false)",
      R"("event": "popup", "name": "settings", "open": false)",
      R"("event": "ad", "kind": "interstitial", "what": "show")",
      R"("event": "focus", "name": "adclose")",
      R"("event": "ad", "kind": "interstitial", "what": "closed")",
      R"("event": "key", "key": "ctrl+q")",
      R"("event": "notification", "what": "send")",  // leaving is going to the background
  };
  std::size_t at = 0;
  for (const char* step : steps) {
    const std::size_t found = text.find(step, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << step;
    at = found;
  }
}

// The flags in any order, as "--flag value" or "--flag=value", make the same session; a key name
// in another case is the same key.
TEST(HeadlessSession, FlagsInAnyOrderAndKeyNamesInAnyCase) {
  TempDir dir;
  WriteFile(dir / "script.txt", "key Escape\nkey SPACE\nwait 4\nquit\n");
  const std::string script = (dir / "script.txt").string();
  const std::string forms[] = {
      "--headless --seed 77 --now 2026-12-23T10:00:00Z --data-dir " + (dir / "a").string() + " --script " + script +
          " --trace " + (dir / "a.jsonl").string(),
      "--data-dir=" + (dir / "b").string() + " --trace=" + (dir / "b.jsonl").string() + " --script=" + script +
          " --seed=77 --now=2026-12-23T10:00:00Z --headless",
  };
  for (const std::string& args : forms) ASSERT_EQ(RunQuintaro(args), 0) << args;
  const std::string trace = ReadFile(dir / "a.jsonl");
  EXPECT_EQ(trace, ReadFile(dir / "b.jsonl"));
  // Escape closed the rules, and Space then spun.
  EXPECT_NE(trace.find(R"("event": "popup", "name": "rules", "open": false)"), std::string::npos) << trace;
  EXPECT_NE(trace.find(R"("event": "spin")"), std::string::npos) << trace;
}

// --frames N ends the game after N frames: a headless session at frame N's time, whatever its
// script still holds, and a window on SDL's dummy drivers just as well.
TEST(HeadlessSession, FramesEndTheGameAfterThatManyFrames) {
  TempDir dir;
  WriteFile(dir / "script.txt", "wait 10\ntap spin\n");
  ASSERT_EQ(RunQuintaro("--headless --frames 3 --data-dir " + (dir / "data").string() + " --script " +
                        (dir / "script.txt").string() + " --trace " + (dir / "t.jsonl").string()),
            0);
  const std::string trace = ReadFile(dir / "t.jsonl");
  EXPECT_EQ(trace.find(R"("event": "tap")"), std::string::npos) << "the script ran on";
  double last = 0;
  for (std::size_t at = trace.find("{\"t\": "); at != std::string::npos; at = trace.find("{\"t\": ", at + 1))
    last = std::max(last, std::stod(trace.substr(at + 6)));
  EXPECT_LT(last, 3.0 / 60);
#ifdef _WIN32
  GTEST_SKIP() << "the window half runs where coreutils' timeout does";
#else
  // Bounded by timeout(1): a game that never quits would fail here instead of hanging the test.
  const auto window = test::RunProgram("/usr/bin/timeout", {"60", QUINTARO_EXE, "--frames", "3", "--data-dir", (dir / "w").string()},
                                       {{{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, {}});
  EXPECT_EQ(window.exit_code, 0) << window.err;
#endif
}

// A script or a trace that cannot be read or written to the end stops the session with one line
// on stderr and a non-zero exit code.
TEST(HeadlessSession, ScriptAndTraceFilesThatFailEndTheRun) {
#ifdef _WIN32
  GTEST_SKIP() << "/dev/zero and /dev/full are POSIX devices";
#else
  TempDir dir;
  WriteFile(dir / "script.txt", "tap close\ntap spin\nwait 5\nquit\n");
  const std::string data = " --data-dir " + (dir / "data").string();
  struct Case {
    std::string args;
    int code;
    std::string said;
  };
  const Case cases[] = {
      {"--script " + dir.path().string(), 1, "cannot read the script " + dir.path().string() + ": it is a directory"},
      {"--script /dev/zero", 2, "/dev/zero:1: line longer than 4096 bytes"},
      {"--script " + (dir / "script.txt").string() + " --trace /dev/full", 1,
       "cannot write the trace file /dev/full: No space left on device"},
      {"--script " + (dir / "script.txt").string() + " --trace " + dir.path().string(), 1,
       "cannot write the trace file " + dir.path().string()},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{"--headless"};
    std::istringstream words(c.args + data);
    for (std::string w; words >> w;) argv.push_back(w);
    const auto r = test::RunProgram(QUINTARO_EXE, argv);
    EXPECT_EQ(r.exit_code, c.code) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
#endif
}

// What killed games left behind goes at the next start: a private copy of a store that could only
// be read, and a picture half written into the cache.
TEST(HeadlessSession, TheNextStartRemovesWhatKilledGamesLeftBehind) {
  TempDir dir;
  const auto copy = dir / "tmp" / "quintaro-readonly-1234";
  std::filesystem::create_directories(copy);
  WriteFile(copy / "prefs.sqlite", "a copy");
#ifdef _WIN32
  const auto part = dir / "cache" / "Quintaro" / "cache" / "promo.png.part-0badf00d";  // under %LOCALAPPDATA%
#else
  const auto part = dir / "cache" / "quintaro" / "promo.png.part-0badf00d";
#endif
  std::filesystem::create_directories(part.parent_path());
  WriteFile(part, "half a picture");
  std::filesystem::last_write_time(part, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  ASSERT_EQ(RunQuintaro("--headless --data-dir " + (dir / "data").string(),
                        {{{"TMPDIR", (dir / "tmp").string()}, {"TMP", (dir / "tmp").string()},
                          {"XDG_CACHE_HOME", (dir / "cache").string()}, {"LOCALAPPDATA", (dir / "cache").string()}},
                         {}}),
            0);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_FALSE(std::filesystem::exists(part));
}

// The schedule and the account files are kept aside as the store is when they are damaged, each
// with one line on stderr.
TEST(HeadlessSession, DamagedServiceFilesAreKeptAsideWithOneLineEach) {
  TempDir dir;
  std::filesystem::create_directories(dir / "data");
  WriteFile(dir / "data" / "notifications.db", std::string(4096, 'Q'));
  WriteFile(dir / "data" / "games.db", std::string(4096, 'G'));
  const auto r = test::RunProgram(QUINTARO_EXE, {"--headless", "--now", "2026-12-23T10:00:00Z", "--data-dir",
                                                 (dir / "data").string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"notifications.db", "games.db"}) {
    const std::string kept = std::string(name) + ".broken-20261223-100000";
    EXPECT_NE(r.err.find("kept it as " + kept + " and started a fresh one\n"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / kept)) << kept;
  }
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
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
