/*
 * Ties collider components to the physics world and turns their fields into plain shape
 * descriptions. OnEnable looks up the world and registers the collider; OnDisable, or failing that
 * the destructor, takes it out again. A non-null entry_ means registered, and attachedRigidbody
 * and bounds test it before they touch world_. Both may flush the world first, so they can change
 * its state although they are const.
 */
#include "engine/physics/collider.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/world_internal.h"

namespace engine {

using detail::FromBt;

float CombineMaterial(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
  // The enum's declaration order is the priority, so reordering it changes results: 0.6 with
  // Average against 0.2 with Minimum picks Minimum and gives 0.2.
  switch (std::max(modeA, modeB)) {
    case PhysicMaterialCombine::Average:
      return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum:
      return std::min(a, b);
    case PhysicMaterialCombine::Multiply:
      return a * b;
    case PhysicMaterialCombine::Maximum:
      return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

Collider::~Collider() {
  // Normally gone already (OnDisable); this covers components dropped without it.
  if (world_ && entry_) world_->impl_->RemoveCollider(*this, false);
}

void Collider::OnEnable() {
  world_ = engine().Find<PhysicsWorld>();
  if (world_) world_->impl_->AddCollider(*this);
}

void Collider::OnDisable() {
  if (world_ && entry_) world_->impl_->RemoveCollider(*this, true);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!entry_) return nullptr;
  if (entry_->pending) world_->impl_->Flush();
  return detail::WorldImpl::CurrentBody(*this);
}

Bounds Collider::bounds() const {
  Vec3 at = transform().position();
  // A zero-size box at the transform, returned whenever there is no entry, shape or pose to
  // measure.
  Bounds out{at, Vec3(0)};
  if (!entry_) return out;
  world_->impl_->Flush();
  const detail::ColliderEntry& e = *entry_;
  if (!e.shape) return out;
  btTransform pose;
  // An entry with its own collision object has its world pose there; a solid inside a body's
  // compound needs the body's pose times its child pose.
  if (e.object) pose = e.object->getWorldTransform();
  else if (e.body && e.body->body && e.childIndex >= 0)
    pose = e.body->body->getWorldTransform() * e.body->compound->getChildTransform(e.childIndex);
  else return out;
  btVector3 lo, hi;
  e.shape->getAabb(pose, lo, hi);
  return Bounds::FromMinMax(FromBt(lo), FromBt(hi));
}

ColliderShape BoxCollider::Describe() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

ColliderShape SphereCollider::Describe() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

ColliderShape CapsuleCollider::Describe() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.direction = direction;
  // Only the description falls back to 1; the field keeps its bad value, and warned_ limits the
  // warning to one per component.
  if (direction < 0 || direction > 2) {
    if (!warned_) log::Warn("CapsuleCollider on '", transform().Path(), "': direction ", direction, " is not 0, 1 or 2; using 1 (y)");
    warned_ = true;
    s.direction = 1;
  }
  return s;
}

void MeshCollider::SetMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices) {
  vertices = std::move(newVertices);
  indices = std::move(newIndices);
  ++version_;
}

ColliderShape MeshCollider::Describe() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Mesh;
  // Version and counts stand in for the mesh data, so comparing two descriptions never walks the
  // vertices.
  s.meshVersion = version_;
  s.vertexCount = vertices.size();
  s.indexCount = indices.size();
  return s;
}

}  // namespace engine
