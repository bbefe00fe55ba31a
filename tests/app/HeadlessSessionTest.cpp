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

// `args` are split at spaces (the temporary paths have none).
int RunQuintaro(const std::string& args) {
  std::vector<std::string> argv;
  std::istringstream words(args);
  for (std::string w; words >> w;) argv.push_back(w);
  return test::RunProgram(QUINTARO_EXE, argv).exit_code;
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

TEST(HeadlessSession, ABadScriptLineStopsTheRun) {
  TempDir dir;
  WriteFile(dir / "script.txt", "wait 1\nfly away\n");
  EXPECT_NE(RunQuintaro("--headless --data-dir " + (dir / "data").string() + " --script " + (dir / "script.txt").string()), 0);
  EXPECT_EQ(RunQuintaro("--headless --seed x"), 2);
}

}  // namespace
}  // namespace quintaro
