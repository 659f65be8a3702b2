/*
 * Turns raw 32-bit draws from the seeded generator into floats, integers and points. Every draw
 * advances shared state, so adding or reordering calls changes what later ones return.
 */
#include "engine/core/random.h"

#include <cmath>

namespace engine {

void Random::Seed(uint64_t seed) {
  seed_ = seed;
  std::seed_seq seq{uint32_t(seed), uint32_t(seed >> 32)};
  gen_.seed(seq);
}

float Random::Value() { return float(NextU32()) / 4294967295.0f; }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = uint64_t(int64_t(max) - int64_t(min));
  // Rejection sampling keeps the draw unbiased.
  uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
  // With a span of 10 the limit is 4294967290, so the top six values are drawn again and each
  // remainder is equally likely.
  uint64_t r;
  do {
    r = NextU32();
  } while (r >= limit);
  return int(int64_t(min) + int64_t(r % span));
}

Vec2 Random::InsideUnitCircle() {
  for (;;) {
    Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec3 Random::InsideUnitSphere() {
  for (;;) {
    Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec3 Random::OnUnitSphere() {
  for (;;) {
    Vec3 p = InsideUnitSphere();
    float len = glm::length(p);
    if (len > 1e-4f) return p / len;
  }
}

}  // namespace engine
