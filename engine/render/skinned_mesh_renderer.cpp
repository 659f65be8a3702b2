/*
 * Draws a body built from primitive parts that follow bones. Bake makes one mesh per bone and a
 * merged bind mesh whose vertices carry their group's index, the slot that also orders the
 * matrices. Render sends the bind mesh with those matrices when the shader can skin, and otherwise
 * draws skinned_, whose vertices were moved on the CPU. Both ways end in world space, so the model
 * matrix is the identity.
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

// Gives this renderer a material of its own to change: one that came from a path or has other
// owners is copied first. A second call finds no path and a single owner, and returns the same
// object.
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

SkinnedMeshRenderer::Baked SkinnedMeshRenderer::Bake(const std::vector<PrimitivePart>& parts, int segments) {
  // Parts grouped by bone, each group baked once in its bone's space.
  Baked out;
  for (const PrimitivePart& p : parts) {
    BonePart* group = nullptr;
    for (auto& g : out.boneParts)
      if (g.bone == p.bone) group = &g;
    // emplace_back may move the groups, so the pointer is looked up afresh for each part and not
    // kept.
    if (!group) group = &out.boneParts.emplace_back(BonePart{p.bone, {}});
    group->mesh.Append(BakePrimitiveParts({p}, segments), Mat4(1.0f));
  }
  for (size_t slot = 0; slot < out.boneParts.size(); ++slot) {
    Mesh part = out.boneParts[slot].mesh;
    // Vertices store the slot, not the bone number: parts on bones 5, 2, 5 give slot 0 for bone 5
    // and slot 1 for bone 2. BoneMatrices fills its list in the same order.
    part.boneIndices.assign(part.positions.size(), float(slot));
    out.bind.Append(part, Mat4(1.0f));
  }
  return out;
}

const SkinnedMeshRenderer::Baked& SkinnedMeshRenderer::Built() {
  if (!baked_) {
    baked_ = SharedBake<Baked>(PrimitivePartsKey(parts, segments), [this] { return Bake(parts, segments); });
    // Forces Skin to run again, since skinned_ was built from another bake or not at all.
    poseStamp_ = ~0ull;
  }
  return *baked_;
}

const Mesh& SkinnedMeshRenderer::bindMesh() { return Built().bind; }

const Transform& SkinnedMeshRenderer::BoneTransform(int bone) const {
  // A part whose bone is missing stays with the renderer's own object.
  return bone >= 0 && size_t(bone) < bones.size() && bones[size_t(bone)] ? bones[size_t(bone)]->transform()
                                                                          : transform();
}

// The list is a member because the queued draw keeps a pointer to it.
const std::vector<Mat4>& SkinnedMeshRenderer::BoneMatrices() {
  const std::vector<BonePart>& boneParts = Built().boneParts;
  boneMatrices_.resize(boneParts.size());
  for (size_t slot = 0; slot < boneParts.size(); ++slot)
    boneMatrices_[slot] = BoneTransform(boneParts[slot].bone).localToWorld();
  return boneMatrices_;
}

void SkinnedMeshRenderer::Skin() {
  const Baked& baked = Built();
  Mesh& out = skinned_;
  out.dynamic = true;
  out.positions.clear();
  out.normals.clear();
  out.colors.clear();
  out.indices.clear();
  for (const BonePart& g : baked.boneParts) {
    const Mat4& m = BoneTransform(g.bone).localToWorld();
    // The inverse transpose keeps normals at right angles to the surface under uneven scale.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    uint32_t base = uint32_t(out.positions.size());
    for (size_t i = 0; i < g.mesh.positions.size(); ++i) {
      out.positions.push_back(Vec3(m * Vec4(g.mesh.positions[i], 1)));
      out.normals.push_back(glm::normalize(nm * g.mesh.normals[i]));
      out.colors.push_back(i < g.mesh.colors.size() ? g.mesh.colors[i] : Color::White());
    }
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
// Every pass must qualify, because the draw runs them all and one without bones would show the
// bind pose.
bool Skinnable(const Material& m) {
  const Shader* shader = m.shader().get();
  if (!shader || shader->passes.empty()) return false;
  for (const ShaderPass& p : shader->passes)
    if (!p.skinnable) return false;
  return true;
}
}  // namespace

void SkinnedMeshRenderer::Render(RenderContext& ctx) {
  const Mesh& bind = Built().bind;
  if (bind.empty()) return;
  const std::vector<Mat4>& matrices = BoneMatrices();
  Bounds bounds;
  GetWorldBounds(bounds);
  DrawSettings s;
  s.castShadows = castShadows;
  s.receiveShadows = receiveShadows;
  // Sorted by where the body stands, not by its bind pose.
  s.hasDistance = true;
  // With an identity model matrix, the default depth would be that of the world origin.
  s.distance = (ctx.view() * Vec4(bounds.center, 1)).z;
  auto draw = [&](const Material& m) {
    if (Skinnable(m) && matrices.size() <= size_t(kMaxSkinBones)) {
      DrawSettings gpu = s;
      gpu.bones = matrices.data();
      gpu.boneCount = int(matrices.size());
      ctx.DrawMesh(bind, m, Mat4(1.0f), gpu);
      return;
    }
    // Skips the work while no bone has moved, so several materials or cameras share one skinned
    // mesh.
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
  // Built is not const because it may bake on first use.
  auto* self = const_cast<SkinnedMeshRenderer*>(this);
  bool any = false;
  for (const BonePart& g : self->Built().boneParts) {
    if (g.mesh.empty()) continue;
    Bounds b = g.mesh.bounds().Transformed(BoneTransform(g.bone).localToWorld());
    // The first non-empty group replaces what the caller passed in; without one, out stays
    // untouched and the result is false.
    if (any) out.Encapsulate(b);
    else out = b;
    any = true;
  }
  return any;
}

}  // namespace engine
