#pragma once
// A point on an aim line and the line's unit direction there.

#include "engine/core/math.h"

namespace lockup {

struct PosInfo {
  engine::Vec3 pos{0, 0, 0};
  engine::Vec3 dir{0, 0, 1};
};

}  // namespace lockup
