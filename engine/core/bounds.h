#pragma once
// An axis-aligned box: render culling and collider extents share it.

#include "engine/core/math.h"

namespace engine {

struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};  // half the size
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  void Encapsulate(const Vec3& p);
  void Encapsulate(const Bounds& b);
  bool Contains(const Vec3& p) const;
  // The box around this one moved by m.
  Bounds Transformed(const Mat4& m) const;
  static Bounds FromMinMax(const Vec3& min, const Vec3& max);
};

}  // namespace engine
