// Money and counts that never wrap, and stored values kept inside what the machine can play with.
//
// A stored number comes from a file the player can damage or swap rows in, so it is checked before
// the engine does arithmetic with it: a bet outside 1..MAXBET, or a negative credit, total or count,
// reads as the default of its read. Past that, every addition stops at the largest value of its type
// instead of overflowing: a balance or a total at the top stays there, it never turns negative.
//
// Pure and constexpr; no storage, screen or platform include.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>

#include "engine/MachineModel.h"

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

// A stored bet the buttons could have made (1..MAXBET), or `fallback`.
constexpr int BetInDomain(int stored, int fallback = MAXBET) {
  return stored >= 1 && stored <= MAXBET ? stored : fallback;
}

// A stored credit balance, win total or count: never negative, else `fallback`. Values that do not
// fit the type at all already read as the default of the typed read.
template <std::signed_integral T>
constexpr T CountInDomain(T stored, T fallback) {
  return stored >= 0 ? stored : fallback;
}

}  // namespace quintaro
