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

TEST(Random, ScriptedDrawsComeInOrder) {
  ScriptedRandom r{3, 0, 21};
  EXPECT_EQ(r.Rand(0, 100), 3);
  EXPECT_EQ(r.Rand(0, 22), 0);
  EXPECT_EQ(r.Rand(0, 22), 21);
  EXPECT_EQ(r.Remaining(), 0u);
}

}  // namespace quintaro
