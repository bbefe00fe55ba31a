// One game per data directory, on either system's lock: a second taker is told the directory is
// held, and the lock is free again the moment its holder lets go.
#include "platform/system/DirLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempDir.h"

namespace quintaro {
namespace {

TEST(DirLock, ASecondTakerIsToldItIsHeldUntilTheFirstLetsGo) {
  testing_support::TempDir dir;
  DirLock::Result first = DirLock::Take(dir.path());
  ASSERT_TRUE(first.lock) << first.error;

  const DirLock::Result second = DirLock::Take(dir.path());
  EXPECT_FALSE(second.lock);
  EXPECT_TRUE(second.heldElsewhere);
  EXPECT_EQ(second.error, "another game is running on data directory " + dir.path().string());

  first.lock.reset();
  const DirLock::Result again = DirLock::Take(dir.path());
  EXPECT_TRUE(again.lock) << again.error;
}

TEST(DirLock, AMissingDirectoryIsAnErrorNotAHold) {
  testing_support::TempDir dir;
  const DirLock::Result r = DirLock::Take(dir / "missing");
  EXPECT_FALSE(r.lock);
  EXPECT_FALSE(r.heldElsewhere);
  EXPECT_NE(r.error, "");
  EXPECT_EQ(r.error.find('\n'), std::string::npos);
}

// The private directories killed games left go; one a running game holds, and anything not named
// so, stay. A link is never followed.
TEST(DirLock, UnheldDirectoriesOfANameAreRemoved) {
  testing_support::TempDir base;
  for (const char* name : {"quintaro-readonly-1", "quintaro-readonly-2", "other"}) {
    std::filesystem::create_directories(base / name / "inside");
    std::ofstream(base / name / "inside" / "prefs.sqlite") << "x";
  }
  testing_support::TempDir elsewhere;
  std::ofstream(elsewhere / "keep") << "x";
  std::error_code ec;
  std::filesystem::create_directory_symlink(elsewhere.path(), base / "quintaro-readonly-3", ec);
  DirLock::Result held = DirLock::Take(base / "quintaro-readonly-2");
  ASSERT_TRUE(held.lock) << held.error;

  EXPECT_EQ(DirLock::RemoveUnheld(base.path(), "quintaro-readonly-"), 1);
  EXPECT_FALSE(std::filesystem::exists(base / "quintaro-readonly-1"));
  EXPECT_TRUE(std::filesystem::exists(base / "quintaro-readonly-2" / "inside" / "prefs.sqlite"));
  EXPECT_TRUE(std::filesystem::exists(base / "other"));
  EXPECT_TRUE(std::filesystem::exists(elsewhere / "keep"));
}

}  // namespace
}  // namespace quintaro
