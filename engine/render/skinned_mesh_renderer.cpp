/*
 * Draws a body whose primitive parts rigidly follow bones. Build groups the parts by bone into
 * slots and merges them into one bind mesh, and BoneMatrices supplies one matrix per slot in the
 * same order. Render picks a path per material: the bind mesh with those matrices, or a
 * world-space mesh that Skin makes on the CPU. Building is lazy, so edits to parts or segments
 * show only after Rebuild, while edits to bones are picked up at the next draw.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include <glm/matrix.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {
std::shared_ptr<Material> Fallback() {
  if (!Engine::HasCurrent()) return nullptr;
  auto* rs = Engine::Current().Find<RenderSystem>();
  return rs ? rs->DefaultMaterial(BuiltinShader::FlatLit) : nullptr;
}
}  // namespace

std::shared_ptr<Material> SkinnedMeshRenderer::sharedMaterial() const {
  return materials.empty() ? nullptr : materials.front().ptr;
}

// Gives a material that can be edited without changing other users of it. The first entry is
// cloned when it has an asset path or another owner; clearing the path lets later calls return the
// same clone while nobody else holds it.
Material& SkinnedMeshRenderer::material() {
  if (materials.empty()) materials.push_back({});
  Asset<Material>& first = materials.front();
  if (!first.ptr || !first.path.empty() || first.ptr.use_count() > 1) {
    auto source = first.ptr ? first.ptr : Fallback();
    first.ptr = source ? std::make_shared<Material>(*source) : std::make_shared<Material>();
    first.path.clear();
  }
  return *first.ptr;
}

void SkinnedMeshRenderer::Build() {
  // Parts grouped by bone, each group baked once in its bone's space.
  boneParts_.clear();
  for (const PrimitivePart& p : parts) {
    BonePart* group = nullptr;
    for (auto& g : boneParts_)
      if (g.bone == p.bone) group = &g;
    if (!group) group = &boneParts_.emplace_back(BonePart{p.bone, {}});
    group->mesh.Append(BakePrimitiveParts({p}, segments), Mat4(1.0f));
  }
  bind_ = Mesh();
  // A slot is a position in boneParts_, not an index into bones: parts on bones 5, 2, 5 give slot
  // 0 for bone 5 and slot 1 for bone 2.
  for (size_t slot = 0; slot < boneParts_.size(); ++slot) {
    Mesh part = boneParts_[slot].mesh;
    part.boneIndices.assign(part.positions.size(), float(slot));
    bind_.Append(part, Mat4(1.0f));
  }
  built_ = true;
  poseStamp_ = ~0ull;
}

const Mesh& SkinnedMeshRenderer::bindMesh() {
  if (!built_) Build();
  return bind_;
}

const Transform& SkinnedMeshRenderer::BoneTransform(int bone) const {
  // A part whose bone is missing stays with the renderer's own object.
  return bone >= 0 && size_t(bone) < bones.size() && bones[size_t(bone)] ? bones[size_t(bone)]->transform()
                                                                          : transform();
}

const std::vector<Mat4>& SkinnedMeshRenderer::BoneMatrices() {
  if (!built_) Build();
  boneMatrices_.resize(boneParts_.size());
  for (size_t slot = 0; slot < boneParts_.size(); ++slot)
    boneMatrices_[slot] = BoneTransform(boneParts_[slot].bone).localToWorld();
  return boneMatrices_;
}

void SkinnedMeshRenderer::Skin() {
  if (!built_) Build();
  Mesh& out = skinned_;
  out.dynamic = true;
  out.positions.clear();
  out.normals.clear();
  out.colors.clear();
  out.indices.clear();
  for (const BonePart& g : boneParts_) {
    const Mat4& m = BoneTransform(g.bone).localToWorld();
    // The inverse transpose keeps normals perpendicular to the surface when a bone is scaled
    // unevenly.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    uint32_t base = uint32_t(out.positions.size());
    for (size_t i = 0; i < g.mesh.positions.size(); ++i) {
      out.positions.push_back(Vec3(m * Vec4(g.mesh.positions[i], 1)));
      out.normals.push_back(glm::normalize(nm * g.mesh.normals[i]));
      out.colors.push_back(i < g.mesh.colors.size() ? g.mesh.colors[i] : Color::White());
    }
    // Each group's indices start at zero, so they shift by the vertices already written: after a
    // group of 24, index 0 becomes 24.
    for (uint32_t idx : g.mesh.indices) out.indices.push_back(base + idx);
  }
  out.MarkChanged();
  poseStamp_ = PoseStamp();
}

uint64_t SkinnedMeshRenderer::PoseStamp() const {
  // Stamps only grow, so the sum moves whenever any bone moved (or the bone list changed).
  uint64_t sum = transform().changeStamp() + bones.size() * 0x9e3779b97f4a7c15ull;
  for (auto& b : bones)
    if (b) sum += b->transform().changeStamp() + 1;
  return sum;
}

namespace {
bool Skinnable(const Material& m) {
  const Shader* shader = m.shader().get();
  if (!shader || shader->passes.empty()) return false;
  // One pass that cannot skin rules out the whole material, because the path is chosen once per
  // material.
  for (const ShaderPass& p : shader->passes)
    if (!p.skinnable) return false;
  return true;
}
}  // namespace

void SkinnedMeshRenderer::Render(RenderContext& ctx) {
  if (!built_) Build();
  if (bind_.empty()) return;
  const std::vector<Mat4>& matrices = BoneMatrices();
  Bounds bounds;
  GetWorldBounds(bounds);
  DrawSettings s;
  s.castShadows = castShadows;
  s.receiveShadows = receiveShadows;
  // Sorted by where the body stands, not by its bind pose.
  s.hasDistance = true;
  s.distance = (ctx.view() * Vec4(bounds.center, 1)).z;
  auto draw = [&](const Material& m) {
    // The limit counts slots, not bones: 40 bones with parts on 20 of them still fit.
    if (Skinnable(m) && matrices.size() <= size_t(kMaxSkinBones)) {
      DrawSettings gpu = s;
      gpu.bones = matrices.data();
      gpu.boneCount = int(matrices.size());
      ctx.DrawMesh(bind_, m, Mat4(1.0f), gpu);
      return;
    }
    // Several materials on the CPU path share one skinning per pose, since Skin records the stamp
    // it used.
    if (PoseStamp() != poseStamp_) Skin();
    ctx.DrawMesh(skinned_, m, Mat4(1.0f), s);
  };
  if (materials.empty()) {
    if (auto m = Fallback()) draw(*m);
    return;
  }
  for (auto& m : materials)
    if (m.ptr) draw(*m.ptr);
}

bool SkinnedMeshRenderer::GetWorldBounds(Bounds& out) const {
  auto* self = const_cast<SkinnedMeshRenderer*>(this);
  if (!built_) self->Build();
  bool any = false;
  for (const BonePart& g : boneParts_) {
    if (g.mesh.empty()) continue;
    Bounds b = g.mesh.bounds().Transformed(BoneTransform(g.bone).localToWorld());
    // The first box replaces whatever the caller passed in; with no geometry, out stays untouched
    // and the result is false.
    if (any) out.Encapsulate(b);
    else out = b;
    any = true;
  }
  return any;
}

}  // namespace engine
