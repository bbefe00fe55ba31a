// One game per data directory, on either system's lock: a second taker is told the directory is
// held, and the lock is free again the moment its holder lets go.
#include "platform/system/DirLock.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quintaro
