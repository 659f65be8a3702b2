/*
 * Links draws that can share one instanced call into chains of indices, then packs a chain's
 * matrices and colours into one array. Group walks the commands once, adding each eligible one to
 * the first open group whose head it matches, or opening a new group. The command array is kept by
 * pointer, so it must stay alive and unchanged while Records is in use. Records refills one shared
 * buffer, so its result holds only until the next call.
 */
#include "engine/render/instancing.h"

#include "engine/render/material.h"
#include "engine/render/shader.h"

namespace engine {

namespace {

// The bone matrices a draw places its mesh by (0: the model matrix), -1 when it cannot be drawn
// instanced: a mesh with bones drawn without them is drawn by the program without skinning.
int BoneCount(const DrawCommand& c) {
  const bool boned = !c.mesh->boneIndices.empty();
  if (!boned) return 0;
  return c.settings.bones && c.settings.boneCount > 0 && c.settings.boneCount <= kMaxSkinBones ? c.settings.boneCount
                                                                                               : -1;
}

// With these settings the nearest surface wins whatever is drawn first; with a compare such as
// Always, the last one drawn would win.
bool OrderFree(const RenderState& s) {
  return s.blend == BlendMode::Opaque && s.depthTest && s.depthWrite && !s.stencil &&
         (s.depthCompare == CompareFunction::Less || s.depthCompare == CompareFunction::LessEqual);
}

// The passes a command draws (none: first > last).
void Passes(const DrawCommand& c, int& first, int& last) {
  first = 0;
  last = int(c.material->shader()->passes.size()) - 1;
  if (c.settings.pass >= 0) first = last = c.settings.pass;
}

bool Instanceable(const DrawCommand& c, bool shadows, bool& colorPerInstance) {
  if (!RenderQueue::IsOpaque(c.queue) || c.mesh->topology != MeshTopology::Triangles || BoneCount(c) < 0) return false;
  if (shadows) return c.settings.castShadows;  // the shadow caster's pass skins and is order free
  if (c.settings.scissor || !c.material->shader()) return false;
  int first, last;
  Passes(c, first, last);
  // A shader without passes, or a requested pass past its last, rules out grouping and keeps the
  // indexing below in range.
  if (first > last || last >= int(c.material->shader()->passes.size())) return false;
  colorPerInstance = true;
  for (int p = first; p <= last; ++p) {
    const ShaderPass& pass = c.material->shader()->passes[size_t(p)];
    if (!pass.skinnable || !OrderFree(pass.hasState ? pass.state : c.material->state())) return false;
    // One pass that does not take the colour per copy is enough to clear the flag for the whole
    // command, which then groups only with draws of the very same material.
    colorPerInstance = colorPerInstance && pass.colorPerInstance;
  }
  return true;
}

bool Alike(const DrawCommand& a, const DrawCommand& b, bool shadows, bool colorPerInstance) {
  // The paired negations compare whether bones are present, not the pointers, so copies in
  // different poses can still share a group.
  if (a.mesh != b.mesh || BoneCount(a) != BoneCount(b) || !a.settings.bones != !b.settings.bones) return false;
  if (shadows) return true;
  if (a.layer != b.layer || a.settings.pass != b.settings.pass || a.settings.receiveShadows != b.settings.receiveShadows ||
      a.settings.mainTexture != b.settings.mainTexture)
    return false;
  return a.material == b.material || (colorPerInstance && a.material->AlikeExcept(*b.material, "_Color"));
}

}  // namespace

void InstanceGroups::Group(const DrawCommand* first, size_t count, bool shadows) {
  first_ = first;
  next_.assign(count, -1);
  follows_.assign(count, 0);
  // Each group by its first member and its last so far.
  struct Open {
    size_t head, tail;
    bool colorPerInstance;
  };
  std::vector<Open> open;
  for (size_t i = 0; i < count; ++i) {
    bool colorPerInstance = false;
    if (!Instanceable(first[i], shadows, colorPerInstance)) continue;
    Open* group = nullptr;
    for (Open& g : open)
      if (g.colorPerInstance == colorPerInstance && Alike(first[g.head], first[i], shadows, colorPerInstance)) {
        group = &g;
        break;
      }
    if (!group) {
      open.push_back({i, i, colorPerInstance});
      continue;
    }
    // Appends at the tail, keeping members in command order. If commands 0, 2 and 3 match,
    // next_[0] = 2 and next_[2] = 3, while follows_ is set for 2 and 3, leaving 0 as the head.
    next_[group->tail] = int(i);
    group->tail = i;
    follows_[i] = 1;
  }
}

const Vec4* InstanceGroups::Records(size_t index, int& stride, int& count) {
  if (index >= next_.size() || follows_[index] || next_[index] < 0) return nullptr;
  const int bones = BoneCount(first_[index]);
  // A rigid copy takes 4 * 1 + 1 = 5 vectors, one with 20 bones 4 * 20 + 1 = 81. The head's bone
  // count serves the whole chain because Alike requires equal counts.
  stride = 4 * (bones > 0 ? bones : 1) + 1;
  count = 0;
  records_.clear();
  for (int i = int(index); i >= 0; i = next_[size_t(i)]) {
    const DrawCommand& c = first_[i];
    const Mat4* matrices = bones > 0 ? c.settings.bones : &c.model;
    for (int b = 0; b < (bones > 0 ? bones : 1); ++b)
      for (int column = 0; column < 4; ++column) records_.push_back(matrices[b][column]);
    records_.push_back(c.material->GetVector("_Color"));
    ++count;
  }
  return records_.data();
}

}  // namespace engine
