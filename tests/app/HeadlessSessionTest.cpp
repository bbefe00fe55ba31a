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

TEST(HeadlessSession, ABadScriptLineStopsTheRun) {
  TempDir dir;
  WriteFile(dir / "script.txt", "wait 1\nfly away\n");
  EXPECT_NE(RunQuintaro("--headless --data-dir " + (dir / "data").string() + " --script " + (dir / "script.txt").string()), 0);
  EXPECT_EQ(RunQuintaro("--headless --seed x"), 2);
}

}  // namespace
}  // namespace quintaro
