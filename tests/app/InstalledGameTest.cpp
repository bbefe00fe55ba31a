// The game as `cmake --install` lays it out: started from another directory, it finds its own tree
// beside the program and plays and draws exactly as the build tree's program does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;
using test::ProgramSetting;
using test::RunProgram;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// The trace names the screenshot's file, which differs between the two runs.
std::string WithoutScreenshotLines(const std::string& trace) {
  std::string out;
  std::size_t at = 0;
  while (at < trace.size()) {
    const std::size_t end = std::min(trace.find('\n', at), trace.size());
    const std::string line = trace.substr(at, end - at);
    if (line.find("\"event\": \"screenshot\"") == std::string::npos) out += line + "\n";
    at = end + 1;
  }
  return out;
}

TEST(InstalledGame, PlaysFromItsOwnTreeAsTheBuildTreeDoes) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows install is checked from its packages (make windows-package)";
#endif
  TempDir dir;
  const fs::path prefix = dir / "prefix";
  // (cmake also notes what it installed in the build directory's install_manifest.txt.)
  const auto installed = RunProgram(QUINTARO_CMAKE, {"--install", QUINTARO_BINARY_DIR, "--prefix", prefix.string()});
  ASSERT_EQ(installed.exit_code, 0) << installed.err;
  const fs::path program = prefix / "games/quintaro", tree = prefix / "share/games/quintaro";
  for (const fs::path& p : {program, tree / "Images/bg.png", tree / "Icons/quintaro_64.png",
                            prefix / "share/icons/hicolor/512x512/apps/quintaro.png",
                            prefix / "share/icons/hicolor/scalable/apps/quintaro.svg", prefix / "share/man/man6/quintaro.6.gz",
                            prefix / "share/doc/quintaro/copyright", prefix / "share/doc/quintaro/changelog.gz"})
    EXPECT_TRUE(fs::exists(p)) << p;
  // An installed tree keeps its own copy of every font; only the Debian package links to the system's.
  for (const auto& font : fs::directory_iterator(tree / "Fonts")) EXPECT_FALSE(font.is_symlink()) << font.path();

  struct Run {
    std::string program;
    fs::path out;
  };
  std::vector<Run> runs = {{QUINTARO_EXE, dir / "build-run"}, {program.string(), dir / "installed-run"}};
  for (const Run& run : runs) {
    fs::create_directories(run.out);
    WriteFile(run.out / "script.txt", "tap close\ntap spin\nwait 6\ntap betmax\nwait 1\nscreenshot " +
                                          (run.out / "shot.png").string() + "\nquit\n");
    ProgramSetting from_root{{{"QUINTARO_ASSETS", std::nullopt}, {"XDG_CACHE_HOME", (run.out / "cache").string()}}, "/"};
    const auto r = RunProgram(run.program, {"--headless", "--seed", "5", "--now", "2026-12-23T10:00:00Z", "--data-dir",
                                            (run.out / "data").string(), "--script", (run.out / "script.txt").string(),
                                            "--trace", (run.out / "trace.jsonl").string()},
                              from_root);
    ASSERT_EQ(r.exit_code, 0) << run.program << ": " << r.err;
  }
  EXPECT_EQ(WithoutScreenshotLines(ReadFile(runs[0].out / "trace.jsonl")),
            WithoutScreenshotLines(ReadFile(runs[1].out / "trace.jsonl")));
  const std::string shot = ReadFile(runs[0].out / "shot.png");
  EXPECT_GT(shot.size(), 100'000u);  // the whole cabinet, text and all
  EXPECT_TRUE(shot == ReadFile(runs[1].out / "shot.png")) << "the installed game draws differently";

  // It reads its own tree, not the build's: take a sound away and it names the installed tree. Pointed at
  // a tree that is not there, it says which and stops.
  fs::remove(tree / "Sounds/stopSound.wav");
  const auto incomplete = RunProgram(program.string(), {"--headless"}, {{{"QUINTARO_ASSETS", std::nullopt}}, "/"});
  EXPECT_NE(incomplete.exit_code, 0);
  EXPECT_NE(incomplete.err.find(tree.string() + " is incomplete: Sounds/stopSound"), std::string::npos) << incomplete.err;
  const auto missing = RunProgram(program.string(), {"--headless"}, {{{"QUINTARO_ASSETS", "/nonexistent"}}, "/"});
  EXPECT_NE(missing.exit_code, 0);
  EXPECT_NE(missing.err.find("/nonexistent"), std::string::npos) << missing.err;
  // With its tree gone it still names that tree: it knows no path of the build, whose tree is there.
  fs::remove_all(tree);
  const auto gone = RunProgram(program.string(), {"--headless"}, {{{"QUINTARO_ASSETS", std::nullopt}}, "/"});
  EXPECT_NE(gone.exit_code, 0);
  EXPECT_NE(gone.err.find(tree.string()), std::string::npos) << gone.err;
  EXPECT_EQ(gone.err.find(QUINTARO_BINARY_DIR), std::string::npos) << gone.err;
}

}  // namespace
}  // namespace quintaro
