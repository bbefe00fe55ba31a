// Money and counts that never wrap: every addition stops at the largest value of its type instead
// of overflowing, so a balance or a total at the top stays there, it never turns negative.
//
// Pure and constexpr; no storage, screen or platform include.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>

namespace quintaro {

template <std::signed_integral T>
constexpr T AddSaturating(T a, T b) {
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <std::signed_integral T>
constexpr T MultiplySaturating(T a, T b) {
  T product{};
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  return (a < 0) != (b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

}  // namespace quintaro
