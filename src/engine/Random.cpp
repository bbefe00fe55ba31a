#include "engine/Random.h"

#include <cstdio>
#include <cstdlib>

namespace quintaro {

namespace {
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
}  // namespace

GameRandom::GameRandom(std::uint64_t seed) { Seed(seed); }

void GameRandom::Seed(std::uint64_t seed) {
  for (auto& s : s_) s = SplitMix(seed);
}

std::uint64_t GameRandom::Next() {
  const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

std::uint64_t GameRandom::Below(std::uint64_t bound) {
  // Reject the top sliver of the 64-bit range that would bias the modulo.
  const std::uint64_t limit = -bound % bound;  // == 2^64 mod bound
  for (;;) {
    const std::uint64_t r = Next();
    if (r >= limit) return r % bound;
  }
}

int GameRandom::Rand(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(Below(span)));
}

int ScriptedRandom::Rand(int min, int max) {
  ++draws_;
  if (values_.empty()) {
    std::fprintf(stderr, "ScriptedRandom: draw %d of [%d, %d) has no scripted value\n", draws_, min, max);
    std::abort();
  }
  const int v = values_.front();
  values_.pop_front();
  if (v < min || (max > min && v >= max)) {
    std::fprintf(stderr, "ScriptedRandom: draw %d gave %d outside [%d, %d)\n", draws_, v, min, max);
    std::abort();
  }
  return v;
}

}  // namespace quintaro
