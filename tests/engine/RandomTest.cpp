#include "engine/Random.h"

#include <gtest/gtest.h>

namespace quintaro {

TEST(Random, SeedReplaysAndStaysInBounds) {
  GameRandom a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    int v = a.Rand(7, 15);
    EXPECT_EQ(v, b.Rand(7, 15));
    EXPECT_GE(v, 7);
    EXPECT_LT(v, 15);
  }
}

// The bounded draw skips working out the rejection limit whenever the raw value is at or above
// the bound; it must give exactly what rejection with the limit worked out every time gives,
// also for bounds where half the raw values are rejected.
TEST(Random, BoundedDrawsMatchRejectionWithTheLimitEveryTime) {
  const std::uint64_t bounds[] = {1, 2, 3, 22, 100, 1000, (1ull << 32) + 7, (1ull << 63) + 1, ~0ull};
  for (const std::uint64_t bound : bounds) {
    GameRandom fast(99), raw(99);
    for (int i = 0; i < 2000; ++i) {
      std::uint64_t expected;
      for (;;) {
        const std::uint64_t r = raw.Next();
        if (r >= -bound % bound) {
          expected = r % bound;
          break;
        }
      }
      ASSERT_EQ(fast.Below(bound), expected) << "bound " << bound << " draw " << i;
    }
  }
}

TEST(Random, ScriptedDrawsComeInOrder) {
  ScriptedRandom r{3, 0, 21};
  EXPECT_EQ(r.Rand(0, 100), 3);
  EXPECT_EQ(r.Rand(0, 22), 0);
  EXPECT_EQ(r.Rand(0, 22), 21);
  EXPECT_EQ(r.Remaining(), 0u);
}

}  // namespace quintaro
