// The game as a desktop launches it: what it says about itself, and the failures at start that
// must stop it with one line on stderr and a non-zero exit before anything is created.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/AssetFiles.h"
#include "platform/system/Desktop.h"
#include "support/RunProgram.h"
#include "ui/Resources.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;
using test::ProgramSetting;
using test::RunProgram;
using testing_support::TempDir;

TEST(DesktopLaunch, VersionHelpAndArgumentsWithoutTheirValue) {
  const auto version = RunProgram(QUINTARO_EXE, {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, std::string("quintaro ") + QUINTARO_VERSION + "\n");

  const auto help = RunProgram(QUINTARO_EXE, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* key : {"Space", "Esc", "F11", "Ctrl+Q", "Ctrl+W", "--version", "screenshot FILE.png"})
    EXPECT_NE(help.out.find(key), std::string::npos) << key;

  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  // Each case must fail on its arguments alone, with exit code 2. The nines come to nearly 1e20,
  // above the largest 64-bit number of about 1.8e19, so the overflow has to be reported and not
  // wrapped. The last case goes to the notifications command, whose message is worded differently.
  for (const Case& c : {Case{{"--data-dir"}, "--data-dir needs a value"},
                        Case{{"--headless", "--data-dir"}, "--data-dir needs a value"},
                        Case{{"--headless", "--script"}, "--script needs a value"},
                        Case{{"--frames", "99999999999999999999"}, "--frames wants a whole number"},
                        Case{{"--seed", "5"}, "--seed is for --headless sessions"},
                        Case{{"--data-dir", "/tmp/x", "--fast"}, "unknown argument '--fast'"},
                        Case{{"notifications", "--data-dir"}, "--data-dir needs a directory"}}) {
    const auto r = RunProgram(QUINTARO_EXE, c.args);
    EXPECT_EQ(r.exit_code, 2) << c.said;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

// Without a display SDL would fall back to drawing nowhere; the game says so and stops, before it
// touches the data directory. The variable CI sets to run windows on no display is taken away.
TEST(DesktopLaunch, NoDisplayStopsAtOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows session always has its desktop to draw on";
#endif
  TempDir dir;
  // No way to a display is left: nothing is expected at X display 4093, and the runtime directory,
  // where a Wayland client looks for its default socket, is the test's own temporary one.
  ProgramSetting nowhere{{{"SDL_VIDEODRIVER", std::nullopt},
                          {"WAYLAND_DISPLAY", std::nullopt},
                          {"DISPLAY", ":4093"},
                          {"XDG_RUNTIME_DIR", dir.path().string()}},
                         {}};
  const auto r = RunProgram(QUINTARO_EXE, {"--data-dir", (dir / "data").string()}, nowhere);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("quintaro: no display"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST(DesktopLaunch, DisplaylessDriversOnlyWhenAskedFor) {
  struct Case {
    const char* driver;
    std::optional<std::string> requested;
    bool refused;
  };
  // The request is read as a comma-separated list of whole names, ignoring case: offscreen is
  // found second in x11,offscreen and matches OFFSCREEN, but dummyx does not ask for dummy. The
  // x11 and wayland drivers are accepted without a request.
  const Case cases[] = {
      {"x11", std::nullopt, false},       {"wayland", std::nullopt, false},   {"offscreen", std::nullopt, true},
      {"dummy", std::nullopt, true},      {"dummy", "dummy", false},          {"offscreen", "x11,offscreen", false},
      {"offscreen", "OFFSCREEN", false},  {"dummy", "x11", true},             {"dummy", "dummyx", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsRefusedVideoDriver(c.driver, c.requested), c.refused) << c.driver << " / " << c.requested.value_or("-");
}

// A tree holding everything but `leftOut`, made of links to the build's own files (copies where
// links cannot be made).
void LinkTreeWithout(const fs::path& to, const std::string& leftOut) {
  fs::create_directories(to);
  // A directory is visited before its contents, so its counterpart exists by the time a file is
  // linked into it.
  for (const auto& e : fs::recursive_directory_iterator(QUINTARO_ASSET_DIR)) {
    // Kept with its extension for the link. The comparison below strips a copy, since leftOut
    // carries none: Sounds/stopSound with any extension is left out.
    const fs::path rel = fs::relative(e.path(), QUINTARO_ASSET_DIR);
    if (e.is_directory()) {
      fs::create_directories(to / rel);
    } else if (fs::path(rel).replace_extension().generic_string() != leftOut) {
      std::error_code ec;
      // With an error code a refused link does not throw, which leaves room for the copy; a
      // failing copy does throw and ends the test.
      fs::create_symlink(e.path(), to / rel, ec);
      if (ec) fs::copy_file(e.path(), to / rel);
    }
  }
}

TEST(DesktopLaunch, AMissingOrIncompleteResourceTreeIsNamedAndStopsTheGame) {
  TempDir dir;
  LinkTreeWithout(dir / "partial", res::STOP_SOUND);
  // Checks the set-up first: the partial tree lacks the stop sound and the full one lacks nothing,
  // so the message expected below comes from the file left out.
  ASSERT_EQ(FirstMissingResource(dir / "partial", res::AllResources()), std::optional<std::string>(res::STOP_SOUND));
  ASSERT_EQ(FirstMissingResource(QUINTARO_ASSET_DIR, res::AllResources()), std::nullopt);
  struct Case {
    fs::path tree;
    std::string said;
  };
  const Case cases[] = {{"/nonexistent", "resource tree /nonexistent does not exist"},
                        {dir / "partial", (dir / "partial").string() + " is incomplete: Sounds/stopSound is missing"}};
  for (const Case& c : cases) {
    // Naming the dummy driver counts as asking for it, so the run without --headless is not
    // refused for want of a display.
    ProgramSetting env{{{"QUINTARO_ASSETS", c.tree.string()}, {"SDL_VIDEODRIVER", "dummy"}}, {}};
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--headless", "--data-dir", (dir / "data").string()},
          std::vector<std::string>{"--data-dir", (dir / "data").string()}}) {
      const auto r = RunProgram(QUINTARO_EXE, args, env);
      EXPECT_NE(r.exit_code, 0);
      EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
      // One newline means one line: a second message would fail here.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
  // After all four runs, two trees by two ways of starting, the data directory must still not have
  // been created.
  EXPECT_FALSE(fs::exists(dir / "data"));
}

}  // namespace
}  // namespace quintaro
