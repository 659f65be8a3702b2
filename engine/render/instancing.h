#pragma once
// Which of a camera's sorted draws go together as one instanced draw: opaque draws of one mesh
// with one material (or with copies of one material that differ only in _Color, where the pass
// takes the colour per copy), through passes that place vertices by Shaders/Skinning.glsl, skinned
// (each copy with its own bones) or not. Such draws do not depend on their order (no blending or
// stencil, depth tested and written), so a group draws where its first member stands. Anything
// that must sort (transparent, overlay, blended or stencilled) draws alone, as do scissored draws.

#include <cstddef>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderable.h"

namespace engine {

class InstanceGroups {
 public:
  // Groups commands [first, first + count) for the camera's passes, or, with shadows, as shadow
  // casters (one mesh and bone count, whatever the material).
  void Group(const DrawCommand* first, size_t count, bool shadows);
  // True when command `index` is drawn with an earlier one of its group.
  bool Follows(size_t index) const { return index < follows_.size() && follows_[index]; }
  // For the command heading a group of more than one: its members' records (`stride` Vec4s each:
  // bone matrices, or the model matrix, four columns each, then the colour) and how many there
  // are. Null for a command that draws alone.
  const Vec4* Records(size_t index, int& stride, int& count);

 private:
  const DrawCommand* first_ = nullptr;
  std::vector<int> next_;      // per command: the next member of its group (-1: the last)
  std::vector<char> follows_;  // per command: not the first of its group
  std::vector<Vec4> records_;
};

}  // namespace engine
