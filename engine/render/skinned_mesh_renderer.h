#pragma once
// A character's body drawn from primitive parts bound rigidly to bones: each part follows its
// bone's transform. `bones` is in bind order; pointing it at another skeleton's bones (same
// order) re-binds the body to that skeleton.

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
  void Rebuild() { built_ = false; }
  // The mesh in world space as of the last skinning (tests, bounds).
  const Mesh& skinnedMesh() const { return skinned_; }
  // Poses the mesh from the current bone transforms.
  void Skin();

  void Render(RenderContext& ctx) override;
  bool GetWorldBounds(Bounds& out) const override;

 private:
  struct BonePart {
    int bone;
    Mesh mesh;  // in bone space
  };
  std::vector<BonePart> boneParts_;
  Mesh skinned_;
  bool built_ = false;
  uint64_t PoseStamp() const;
  uint64_t poseStamp_ = ~0ull;
};

}  // namespace engine
