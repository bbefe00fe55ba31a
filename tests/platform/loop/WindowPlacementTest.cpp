// The window placement file: what reads back, and what is thrown away whole rather than half used.
#include "platform/loop/WindowPlacement.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace quintaro {
namespace {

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

}  // namespace
}  // namespace quintaro
