// The window placement file: what reads back, and what is thrown away whole rather than half used.
#include "platform/loop/WindowPlacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/scene/DebugLog.h"

#include "support/TempDir.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;

TEST(WindowPlacement, ReadsOnlyWellFormedFiles) {
  struct Case {
    const char* text;
    std::optional<WindowPlacement> read;
  };
  const Case cases[] = {
      {"width=540\nheight=960\nx=-20\ny=52\nfullscreen=1\n", WindowPlacement{540, 960, -20, 52, true}},
      {"width=540\r\nheight=960\r\n", WindowPlacement{540, 960, {}, {}, false}},
      {"# kept by the game\nwidth=540\nheight=960\nzoom=2\n", WindowPlacement{540, 960, {}, {}, false}},
      {"width=540\nheight=960\nx=3\n", std::nullopt},              // a place needs both corners
      {"width=540\nheight=960\nwidth=600\n", std::nullopt},        // repeated
      {"width=540\nheight=0\n", std::nullopt},
      {"width=540\nheight=960\nfullscreen=2\n", std::nullopt},
      {"width=540 px\nheight=960\n", std::nullopt},
      {"width\nheight=960\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseWindowPlacement(c.text), c.read) << c.text;
}

TEST(WindowPlacement, SavedPlacementReadsBackAndAFailedSaveLeavesNoFile) {
  testing_support::TempDir dir;
  const WindowPlacement p{400, 700, 10, -5, true};
  ASSERT_TRUE(SaveWindowPlacement(dir / "window.conf", p));
  EXPECT_EQ(LoadWindowPlacement(dir / "window.conf"), p);
  EXPECT_FALSE(std::filesystem::exists(dir / "window.conf.part"));
  EXPECT_FALSE(SaveWindowPlacement(dir / "missing" / "window.conf", p));
  EXPECT_EQ(LoadWindowPlacement(dir / "missing" / "window.conf"), std::nullopt);
}

// Only a small plain file is read: a link to an endless device, a pipe nobody writes to (which
// would block the start) or a huge file is passed over at once, with a line in the debug log.
TEST(WindowPlacement, OnlyASmallPlainFileIsRead) {
  testing_support::TempDir dir;
  const fs::path log = dir / "debug.log";
  SetDebugLogFile(log);
  std::string big = "width=540\nheight=960\n";
  big += "# " + std::string(MAX_PLACEMENT_FILE, 'x') + "\n";
  std::ofstream(dir / "big.conf") << big;
  EXPECT_EQ(LoadWindowPlacement(dir / "big.conf"), std::nullopt);
  std::ofstream(dir / "small.conf") << "width=540\nheight=960\n# " << std::string(MAX_PLACEMENT_FILE - 100, 'x') << "\n";
  EXPECT_EQ(LoadWindowPlacement(dir / "small.conf"), (WindowPlacement{540, 960, {}, {}, false}));
  fs::create_directory(dir / "dir.conf");
  EXPECT_EQ(LoadWindowPlacement(dir / "dir.conf"), std::nullopt);
  int passedOver = 2;
#ifndef _WIN32
  std::error_code ec;
  fs::create_symlink("/dev/zero", dir / "zero.conf", ec);
  if (!ec) {
    EXPECT_EQ(LoadWindowPlacement(dir / "zero.conf"), std::nullopt);
    ++passedOver;
  }
  ASSERT_EQ(::mkfifo((dir / "fifo.conf").c_str(), 0600), 0);
  EXPECT_EQ(LoadWindowPlacement(dir / "fifo.conf"), std::nullopt);
  ++passedOver;
#endif
  SetDebugLogToStderr();
  std::ifstream in(log);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), passedOver) << all;
  EXPECT_NE(all.find("big.conf is too large; the window opens at its default place"), std::string::npos) << all;
  EXPECT_NE(all.find("dir.conf is not a plain file"), std::string::npos) << all;
}

}  // namespace
}  // namespace quintaro
