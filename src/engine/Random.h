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

// xoshiro256** seeded through splitmix64; unbiased bounded draws by rejection.
class GameRandom final : public Random {
 public:
  explicit GameRandom(std::uint64_t seed = 0);
  void Seed(std::uint64_t seed);
  int Rand(int min, int max) override;
  std::uint64_t Next();  // raw 64-bit output
  // Uniform in [0, bound), bound > 0.
  std::uint64_t Below(std::uint64_t bound);

 private:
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
