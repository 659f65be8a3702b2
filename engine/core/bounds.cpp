/*
 * Box arithmetic on a centre and half sizes, where growing goes through the min and max corners
 * and back.
 */
#include "engine/core/bounds.h"

#include <cmath>

#include <glm/common.hpp>

namespace engine {

void Bounds::Encapsulate(const Vec3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }

void Bounds::Encapsulate(const Bounds& b) { *this = FromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }

bool Bounds::Contains(const Vec3& p) const {
  Vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

Bounds Bounds::Transformed(const Mat4& m) const {
  Vec3 c = Vec3(m * Vec4(center, 1));
  Vec3 e{0, 0, 0};
  // glm indexes columns first, so m[j][i] is row i. Absolute values keep the result enclosing: a
  // box of extents 1 turned 45 degrees about z gets 0.707 + 0.707 = 1.414 on x.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * extents[j];
  return {c, e};
}

Bounds Bounds::FromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }

}  // namespace engine
