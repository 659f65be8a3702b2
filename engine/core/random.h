#pragma once
// The one random source of the engine and the game. Seeded from --seed, so headless runs repeat.
// The mapping from raw bits to ranges is our own, so results are the same with every standard library.

#include <cstdint>
#include <random>

#include "engine/core/math.h"

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  uint32_t NextU32() { return uint32_t(gen_()); }
  // [0, 1]
  float Value();
  // [min, max] for floats.
  float Range(float min, float max);
  // [min, max) for integers; min when max <= min.
  int Range(int min, int max);
  bool Chance(float probability) { return Value() < probability; }
  Vec2 InsideUnitCircle();
  Vec3 InsideUnitSphere();
  Vec3 OnUnitSphere();

 private:
  uint64_t seed_ = 1;
  std::mt19937 gen_;
};

}  // namespace engine
