/*
 * Spreads one seed over GameRandom's state words and serves scripted draws, ending the process
 * when a script runs out or leaves the requested range.
 */
#include "engine/Random.h"

#include <cstdio>
#include <cstdlib>

namespace quintaro {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
}  // namespace

void GameRandom::Seed(std::uint64_t seed) {
  // SplitMix advances seed through its reference, so each state word gets a different value.
  for (auto& s : s_) s = SplitMix(seed);
}

int ScriptedRandom::Rand(int min, int max) {
  ++draws_;
  if (values_.empty()) {
    std::fprintf(stderr, "ScriptedRandom: draw %d of [%d, %d) has no scripted value\n", draws_, min, max);
    std::abort();
  }
  const int v = values_.front();
  values_.pop_front();
  // With max <= min only the lower bound is checked: [5, 5) accepts 7 but not 4.
  if (v < min || (max > min && v >= max)) {
    std::fprintf(stderr, "ScriptedRandom: draw %d gave %d outside [%d, %d)\n", draws_, v, min, max);
    std::abort();
  }
  return v;
}

}  // namespace quintaro
