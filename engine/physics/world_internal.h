#pragma once
// Inside the physics world: the Bullet objects behind colliders and bodies, and the bookkeeping
// that keeps them in step with the scene. Only the physics sources include this.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/handlers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::detail {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform Pose(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// What a collision object's user index says it is.
enum ObjectTag { kColliderObject = 1, kBodyObject = 2 };

struct BodyEntry;

struct BodySettings {
  float mass = 1, drag = 0, angularDrag = 0;
  bool useGravity = true, isKinematic = false, continuous = false;
  RigidbodyConstraints constraints;
  bool operator==(const BodySettings&) const = default;
};

struct ColliderEntry {
  Collider* collider = nullptr;
  size_t index = 0;           // in WorldImpl::colliders
  bool pending = false;       // waits for Place()
  bool placed = false;
  BodyEntry* body = nullptr;  // the body it moves with; null when static
  bool trigger = false;       // as placed
  ColliderShape built;        // as placed
  Vec3 builtScale{1, 1, 1};
  int layer = 0;              // of its own collision object
  uint64_t stamp = 0;         // transform change stamp last applied
  bool moved = false;         // the transform changed since the last sync
  btTransform local = btTransform::getIdentity();  // pose relative to the body's object
  int childIndex = -1;        // in the body's compound
  std::unique_ptr<btCollisionShape> shape;
  // Mesh data Bullet reads in place.
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  bool meshWarned = false;
  // Own collision object: static colliders, and triggers riding on a body.
  std::unique_ptr<btCollisionObject> object;
};

struct BodyEntry {
  Rigidbody* rb = nullptr;
  size_t index = 0;  // in WorldImpl::bodies
  bool pending = false;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  bool inWorld = false;
  std::vector<ColliderEntry*> solids;    // compound children in order
  std::vector<ColliderEntry*> triggers;  // riding along
  btTransform principal = btTransform::getIdentity();  // centre-of-mass frame in the object's frame
  btTransform principalInv = btTransform::getIdentity();
  btVector3 unitInertia{0.1f, 0.1f, 0.1f};             // for a mass of 1
  BodySettings applied;
  int layer = 0;
  uint64_t stamp = 0;
  bool moved = false;
  bool hasMovePosition = false, hasMoveRotation = false;
  Vec3 movePosition{0, 0, 0};
  Quat moveRotation{1, 0, 0, 0};
  Vec3 preStepVelocity{0, 0, 0};
  // The object's pose as the simulation holds it.
  btTransform ObjectPose() const { return body->getWorldTransform() * principalInv; }
};

// A pair of colliders touching, keyed by their instance ids (a < b).
struct Touch {
  uint64_t a = 0, b = 0;
  bool trigger = false;
  Ref<Collider> ca, cb;
  // Each side's enter was delivered, so that side is owed an exit.
  bool announcedA = false, announcedB = false;
  bool announced() const { return announcedA || announcedB; }
  bool operator<(const Touch& o) const {
    if (a != o.a) return a < o.a;
    if (b != o.b) return b < o.b;
    return trigger < o.trigger;
  }
};

struct WorldImpl;

// Which pairs the broadphase lets through: layers, the trigger and body rules.
struct PairFilter : btOverlapFilterCallback {
  WorldImpl* world = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct WorldImpl {
  explicit WorldImpl(Engine& engine);
  ~WorldImpl();

  Engine& engine;
  // Small pools: a scene holds a few dozen bodies; past the pools Bullet allocates from the heap.
  static btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btDefaultCollisionConfiguration config{SmallPools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  Subscription subscription;

  Vec3 gravity{0, -9.81f, 0};
  std::array<uint32_t, 32> layerMatrix;
  bool layersChanged = false;
  bool queriesHitTriggers = true;
  uint64_t steps = 0;

  std::vector<std::unique_ptr<ColliderEntry>> colliders;
  std::vector<std::unique_ptr<BodyEntry>> bodies;
  std::vector<ColliderEntry*> pendingColliders;
  std::vector<BodyEntry*> pendingBodies;
  std::vector<Touch> touches;  // sorted

  // Membership, from the components' hooks.
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c, bool notify);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void MarkCollider(ColliderEntry& e);
  void MarkBody(BodyEntry& b);

  // Bringing Bullet in line with the scene.
  void Sync();
  void DetectChanges();
  void Flush();
  void Place(ColliderEntry& e);
  void Unplace(ColliderEntry& e);
  bool BuildShape(ColliderEntry& e);
  void RebuildBody(BodyEntry& b);
  void ApplySettings(BodyEntry& b, bool force);
  void SyncPoses();
  void PlaceRiders(BodyEntry& b);
  void Refilter();
  BodyEntry* FindBody(const Collider& c) const;

  void StepOnce(float dt);
  void WriteBack();

  // A collider's body as placed now, without settling pending changes.
  static Rigidbody* CurrentBody(const Collider& c) {
    return c.entry_ && c.entry_->body ? c.entry_->body->rb : nullptr;
  }
};

// Who a collision object (and a compound child index) is.
ColliderEntry* ResolveObject(const btCollisionObject* o, int childIndex);

// Calls fn(handler) on every live component of the collider's object (and of its body's object)
// that implements H; `check` runs before each call and stops delivery when false.
template <typename H, typename Check, typename Fn>
void Deliver(Collider& self, Rigidbody* selfBody, Check&& check, Fn&& fn) {
  SceneObject* targets[2] = {&self.object(), nullptr};
  if (selfBody && &selfBody->object() != &self.object()) targets[1] = &selfBody->object();
  std::vector<Ref<Component>> handlers;
  for (SceneObject* target : targets) {
    if (!target) continue;
    for (auto& comp : target->components())
      if (dynamic_cast<H*>(comp.get()) && comp->isActiveAndEnabled()) handlers.emplace_back(comp.get());
  }
  for (auto& ref : handlers) {
    Component* comp = ref.get();
    if (!comp || !comp->isActiveAndEnabled() || !check()) continue;
    fn(*dynamic_cast<H*>(comp));
  }
}

}  // namespace engine::detail
