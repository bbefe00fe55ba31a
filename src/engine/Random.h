// The game's one random source. rand(min, max) gives min <= value < max, uniformly.
// The bounded draw is our own (not <random>'s distributions), so a seed replays the same
// game on every standard library. Tests script exact draws with ScriptedRandom.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>

namespace quintaro {

class Random {
 public:
  virtual ~Random() = default;
  // Uniform integer in [min, max). max <= min returns min.
  virtual int Rand(int min, int max) = 0;
};

// xoshiro256** seeded through splitmix64; unbiased bounded draws by rejection. Final and defined
// here, so code that knows it has a GameRandom (the simulation's spin loop) takes the draws in
// whole, without a call through Random.
class GameRandom final : public Random {
 public:
  explicit GameRandom(std::uint64_t seed = 0) { Seed(seed); }
  void Seed(std::uint64_t seed);
  int Rand(int min, int max) override {
    if (max <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(Below(span)));
  }
  // Raw 64-bit output.
  std::uint64_t Next() {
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
  // Uniform in [0, bound), bound > 0. Rejects the raw values below 2^64 mod bound, which would
  // bias the modulo. That limit is below the bound, so a raw value at or above the bound is never
  // rejected and needs no limit worked out: one division on almost every draw, and the very same
  // values as working the limit out every time.
  std::uint64_t Below(std::uint64_t bound) {
#ifdef QUINTARO_BIASED_DRAW_FOR_TESTS
    // The fairness report's negative control, built only for its test: 0 comes up twice as often
    // as any other value. Never defined for the game.
    if (const std::uint64_t v = Next() % (bound + 1); v < bound) return v;
    return 0;
#endif
    for (;;) {
      const std::uint64_t r = Next();
      if (r >= bound || r >= -bound % bound) return r % bound;
    }
  }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t s_[4];
};

// Hands out the values it was given, in order (each must lie in the requested range;
// out-of-range or exhausted scripts are test faults and abort the test through the callback).
class ScriptedRandom final : public Random {
 public:
  ScriptedRandom() = default;
  ScriptedRandom(std::initializer_list<int> values) : values_(values) {}
  void Push(int v) { values_.push_back(v); }
  int Rand(int min, int max) override;
  std::size_t Remaining() const { return values_.size(); }
  int Draws() const { return draws_; }

 private:
  std::deque<int> values_;
  int draws_ = 0;
};

}  // namespace quintaro
