#pragma once
// A character's body drawn from primitive parts bound rigidly to bones: each part follows its
// bone's transform. `bones` is in bind order; pointing it at another skeleton's bones (same
// order) re-binds the body to that skeleton.
//
// The parts are baked once in their bones' spaces into one mesh whose vertices carry the index
// of their bone (shared by every renderer with the same parts, so a crowd draws instanced); each frame only the bone matrices change and the vertex shader places the
// vertices (Shaders/Skinning.glsl). Culling bounds come from the bones too: each bone's parts
// have a box of their own that moves with the bone. Vertices are skinned on the CPU only for
// a material whose shader cannot skin, or when asked (Skin()).

#include <memory>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderable.h"

namespace engine {

class SkinnedMeshRenderer : public Component, public Renderable {
  LOCKUP_COMPONENT(SkinnedMeshRenderer)
 public:
  std::vector<Ref<SceneObject>> bones;
  Ref<SceneObject> rootBone;
  // Parts placed relative to their bone (PrimitivePart::bone indexes `bones`).
  std::vector<PrimitivePart> parts;
  int segments = 10;
  std::vector<Asset<Material>> materials;
  bool castShadows = true;
  bool receiveShadows = true;

  std::shared_ptr<Material> sharedMaterial() const;
  Material& material();
  // Call after changing parts from code.
  void Rebuild() { baked_.reset(); }
  // The mesh in world space as of the last CPU skinning (tests, tools).
  const Mesh& skinnedMesh() const { return skinned_; }
  // Poses the mesh on the CPU from the current bone transforms.
  void Skin();
  // The parts in their bones' spaces, each vertex carrying its bone slot (what the GPU draws).
  const Mesh& bindMesh();
  // Bone space to world for each bone slot, as the bones stand now (a missing bone: the
  // renderer's own object).
  const std::vector<Mat4>& BoneMatrices();

  void Render(RenderContext& ctx) override;
  bool GetWorldBounds(Bounds& out) const override;

 private:
  struct BonePart {
    int bone;
    Mesh mesh;  // in bone space
  };
  struct Baked {
    std::vector<BonePart> boneParts;
    Mesh bind;
  };
  static Baked Bake(const std::vector<PrimitivePart>& parts, int segments);
  const Baked& Built();
  const Transform& BoneTransform(int bone) const;
  std::shared_ptr<const Baked> baked_;
  std::vector<Mat4> boneMatrices_;
  Mesh skinned_;
  uint64_t PoseStamp() const;
  uint64_t poseStamp_ = ~0ull;
};

}  // namespace engine
