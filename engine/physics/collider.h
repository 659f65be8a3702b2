#pragma once
// Colliders: the shapes physics sees. A collider under a live Rigidbody (on its object or a
// child) moves with that body: solid ones join the body's compound shape, triggers ride along.
// A collider with no Rigidbody above it is static and follows its transform when it is moved.
// The object's scale applies to the sizes; the collider takes its object's layer.

#include <cstdint>
#include <vector>

#include "engine/core/bounds.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physic_material.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct ColliderEntry;
struct WorldImpl;
}

// What a collider's shape is built from, in the object's own (unscaled) units.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};    // box
  float radius = 0.5f;   // sphere, capsule
  float height = 2;      // capsule, end to end
  int direction = 1;     // capsule axis: 0 x, 1 y, 2 z
  uint64_t meshVersion = 0;
  size_t vertexCount = 0, indexCount = 0;
  bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
  LOCKUP_COMPONENT(Collider)
 public:
  ~Collider() override;

  // Overlaps are reported (TriggerHandler) instead of pushing things apart.
  bool isTrigger = false;
  PhysicMaterial material;
  // When set, used instead of the inline material.
  Asset<PhysicMaterial> sharedMaterial;

  const PhysicMaterial& activeMaterial() const { return sharedMaterial ? *sharedMaterial : material; }
  // The Rigidbody this collider moves with; null for static colliders and colliders not in a world.
  Rigidbody* attachedRigidbody() const;
  // World bounds as the simulation sees them (empty at the transform when not in a world).
  Bounds bounds() const;
  bool inWorld() const { return entry_ != nullptr; }

  virtual ColliderShape Describe() const = 0;

 protected:
  Collider() = default;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct detail::WorldImpl;
  PhysicsWorld* world_ = nullptr;
  detail::ColliderEntry* entry_ = nullptr;
};

class BoxCollider : public Collider {
  LOCKUP_COMPONENT(BoxCollider)
 public:
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  ColliderShape Describe() const override;
};

class SphereCollider : public Collider {
  LOCKUP_COMPONENT(SphereCollider)
 public:
  Vec3 center{0, 0, 0};
  float radius = 0.5f;
  ColliderShape Describe() const override;
};

// A capsule standing along one axis; height runs end to end over both caps.
class CapsuleCollider : public Collider {
  LOCKUP_COMPONENT(CapsuleCollider)
 public:
  Vec3 center{0, 0, 0};
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // 0 x, 1 y, 2 z
  ColliderShape Describe() const override;

 private:
  mutable bool warned_ = false;
};

// A static triangle mesh for level geometry: triples of indices into vertices, in the object's
// own space. It never joins a Rigidbody (a warning says so when one is above it) and stays static.
// After changing vertices or indices in place call MarkMeshChanged(), or use SetMesh().
class MeshCollider : public Collider {
  LOCKUP_COMPONENT(MeshCollider)
 public:
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  void SetMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices);
  void MarkMeshChanged() { ++version_; }
  ColliderShape Describe() const override;

 private:
  uint64_t version_ = 0;
};

}  // namespace engine
