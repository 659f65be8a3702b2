#pragma once
// Drawing meshes: a MeshFilter (or a PrimitiveModel) on an object provides the mesh, and a
// MeshRenderer beside it draws it with its materials at the object's transform.
//
// A PrimitiveModel is a model made of primitive parts (box, sphere, cylinder, capsule, cone,
// quad, fan), each with its offset, rotation, size and colour, baked into one flat-shaded mesh with
// vertex colours: the low-poly look of props and characters.

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <string_view>
#include <memory>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderable.h"

namespace engine {

// Something on an object that gives a MeshRenderer its mesh.
class MeshProvider {
 public:
  virtual ~MeshProvider() = default;
  virtual const Mesh* ProvidedMesh() = 0;
};

enum class MeshShape { None, Box, Sphere, Cylinder, Capsule, Cone, Quad };
template <>
struct EnumNames<MeshShape> {
  static constexpr std::array<std::string_view, 7> kNames{"None", "Box", "Sphere", "Cylinder", "Capsule", "Cone", "Quad"};
};

class MeshFilter : public Component, public MeshProvider {
  LOCKUP_COMPONENT(MeshFilter)
 public:
  // A built-in shape scaled by size, or None for a mesh set from code.
  MeshShape shape = MeshShape::None;
  Vec3 size{1, 1, 1};
  Color color = Color::White();  // vertex colour of the built shape
  int segments = 12;

  // The mesh drawn: the one set, or the shape built on first use.
  std::shared_ptr<Mesh> sharedMesh();
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
  const Mesh* ProvidedMesh() override { return sharedMesh().get(); }

 private:
  std::shared_ptr<Mesh> mesh_;
};

struct PrimitivePart {
  PrimitiveType shape = PrimitiveType::Box;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 size{1, 1, 1};        // scale of the unit primitive (box 1, sphere diameter 1, …)
  Color color = Color::White();
  int bone = 0;              // for SkinnedMeshRenderer: index into its bones
  int segments = 0;          // 0: the model's default
  float angle = 360;         // a fan's opening in degrees (a slice of a disc facing +y)
  static void Reflect(StructFields<PrimitivePart>& f);
};

// Bakes parts (in the space `parts` are given in) into one mesh with vertex colours.
Mesh BakePrimitiveParts(const std::vector<PrimitivePart>& parts, int defaultSegments);
// The same parts and detail as one text, to tell models that are alike (equal keys: equal meshes).
std::string PrimitivePartsKey(const std::vector<PrimitivePart>& parts, int defaultSegments);
// What is baked from parts, made once for every model that has the same parts while any of them
// lives: models alike draw one mesh, so the renderer can draw them instanced. `bake` makes it.
template <class Baked>
std::shared_ptr<const Baked> SharedBake(const std::string& key, const std::function<Baked()>& bake) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::weak_ptr<const Baked>> baked;
  std::lock_guard lock(mutex);
  if (auto it = baked.find(key); it != baked.end())
    if (auto alive = it->second.lock()) return alive;
  std::erase_if(baked, [](const auto& entry) { return entry.second.expired(); });  // models gone
  auto made = std::make_shared<const Baked>(bake());
  baked[key] = made;
  return made;
}

class PrimitiveModel : public Component, public MeshProvider {
  LOCKUP_COMPONENT(PrimitiveModel)
 public:
  std::vector<PrimitivePart> parts;
  int segments = 10;

  // Shared with every model of the same parts.
  const Mesh* ProvidedMesh() override;
  // Call after changing parts from code.
  void Rebuild() { mesh_.reset(); }

 private:
  std::shared_ptr<const Mesh> mesh_;
};

class MeshRenderer : public Component, public Renderable {
  LOCKUP_COMPONENT(MeshRenderer)
 public:
  // One draw per material (extra materials draw over the same mesh). Empty: the flat-lit default.
  std::vector<Asset<Material>> materials;
  bool castShadows = true;
  bool receiveShadows = true;
  int sortingOrder = 0;

  // The first material, shared with every renderer that uses it.
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // This renderer's own copy of its first material, made on first use (changes affect only it).
  Material& material();

  void Render(RenderContext& ctx) override;
  bool GetWorldBounds(Bounds& out) const override;

 private:
  const Mesh* FindMesh() const;
};

}  // namespace engine
