/*
 * Checks that sums and products clamp at the ends of their integer type instead of overflowing,
 * and that the pay table built from bets does the same.
 */
#include "engine/Saturating.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/WinEvaluation.h"

namespace quintaro {
namespace {

constexpr std::int64_t MAX64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MIN64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int32_t MAX32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MIN32 = std::numeric_limits<std::int32_t>::min();

TEST(Saturating, SumsAndProductsStopAtTheEndsOfTheirType) {
  const struct {
    std::int64_t a, b, sum, product;
  } wide[] = {
      {5, 7, 12, 35},
      {MAX64, 1, MAX64, MAX64},
      {MAX64 - 2, 3, MAX64, MAX64},
      {MIN64, -1, MIN64, MAX64},
      {MIN64, 1, MIN64 + 1, MIN64},
      {MAX64, -MAX64, 0, MIN64},
  };
  for (const auto& c : wide) {
    EXPECT_EQ(AddSaturating(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(MultiplySaturating(c.a, c.b), c.product) << c.a << " * " << c.b;
  }
  // With 32-bit arguments the 32-bit limits apply, although a wider type could hold the result.
  EXPECT_EQ(AddSaturating(MAX32, 1), MAX32);
  EXPECT_EQ(AddSaturating(MIN32, -1), MIN32);
  EXPECT_EQ(MultiplySaturating(2000, MAX32), MAX32);
  EXPECT_EQ(MultiplySaturating(2000, -5), -10000);
  EXPECT_EQ(MultiplySaturating(2000, MIN32), MIN32);
}

TEST(Saturating, PayTableNeverWrapsWhateverTheBet) {
  // The pay table is only ever asked with bets of 1..3; past that it must still not wrap.
  EXPECT_EQ(WinAmount(1, MAX32), MAX32);
  // Twice this bet would still fit, at MAX32 - 1, so only a larger multiplier reaches the clamp.
  EXPECT_EQ(WinAmount(2, MAX32 / 2), MAX32);
  EXPECT_EQ(WinAmount(1, 3), 10000);
}

}  // namespace
}  // namespace quintaro
