/*
 * Steps the simulation, holds the world's settings and answers ray, sweep and overlap queries on
 * top of Bullet, with all state kept in a WorldImpl. Construction subscribes Step to the fixed
 * physics phase and Shutdown ends that subscription. A query rejects unusable input, syncs the
 * world, then hands Bullet a callback object that filters and gathers hits. Filtering happens
 * twice: needsCollision screens whole collision objects, and addSingleResult screens the collider
 * actually hit, since one body can hold several.
 */
#include "engine/physics/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/world_internal.h"

namespace engine {

using namespace detail;

// --- queries ----------------------------------------------------------------------------------

namespace {

// Judges one collider by its own object's layer. LayerBit gives 0 for a layer outside 0..31, so
// such a collider fails even against kAllLayers.
bool Accepts(const ColliderEntry& e, uint32_t mask, bool triggers) {
  if (e.trigger && !triggers) return false;
  return (mask & LayerBit(e.collider->object().layer())) != 0;
}

// The user index tells which type the user pointer holds, so it must be checked before the cast. A
// body passes if one of its solids does; the others are weeded out once the hit child is known.
bool AcceptsObject(const btCollisionObject* o, uint32_t mask, bool triggers) {
  if (!o) return false;
  if (o->getUserIndex() == kColliderObject) return Accepts(*static_cast<const ColliderEntry*>(o->getUserPointer()), mask, triggers);
  if (o->getUserIndex() == kBodyObject) {
    for (const ColliderEntry* e : static_cast<const BodyEntry*>(o->getUserPointer())->solids)
      if (Accepts(*e, mask, triggers)) return true;
  }
  return false;
}

struct RayHitRecord {
  ColliderEntry* entry;
  float fraction;
  btVector3 normal;
};

// Gathers ray hits in one of two ways. With all set it keeps the nearest hit of each collider and
// never narrows the search; otherwise each accepted hit replaces the last and shortens the ray for
// what follows.
struct RayCollect : btCollisionWorld::RayResultCallback {
  uint32_t mask;
  bool triggers;
  bool all;
  std::vector<RayHitRecord> hits;
  RayCollect(uint32_t m, bool t, bool a) : mask(m), triggers(t), all(a) {
    // Picks Bullet's GJK ray test for convex shapes over its default sub-simplex one.
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return AcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound shape Bullet passes the child's index in m_triangleIndex; -1 means no part
    // was given.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderEntry* e = ResolveObject(r.m_collisionObject, child);
    // Returning the fraction unchanged lets the ray go on as if this hit had not happened, so a
    // filtered collider doesn't hide what lies behind it.
    if (!e || !Accepts(*e, mask, triggers)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_collisionObject = r.m_collisionObject;
    if (all) {
      // One collider can be hit more than once, as when a ray crosses several triangles of a mesh.
      // Hits at 0.5 and then 0.3 leave a single record at 0.3.
      for (RayHitRecord& h : hits)
        if (h.entry == e) {
          if (r.m_hitFraction < h.fraction) h = {e, r.m_hitFraction, n};
          return m_closestHitFraction;
        }
      hits.push_back({e, r.m_hitFraction, n});
      return m_closestHitFraction;
    }
    // Bullet skips whatever lies beyond this fraction from now on, so hits ends up with the
    // nearest one.
    m_closestHitFraction = r.m_hitFraction;
    hits.assign(1, {e, r.m_hitFraction, n});
    return r.m_hitFraction;
  }
};

// Keeps the nearest accepted hit of a sweep; entry stays null when there is none, which is how
// SphereCast recognises a miss.
struct SweepClosest : btCollisionWorld::ConvexResultCallback {
  uint32_t mask;
  bool triggers;
  ColliderEntry* entry = nullptr;
  btVector3 normal, point;
  SweepClosest(uint32_t m, bool t) : mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return AcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderEntry* e = ResolveObject(r.m_hitCollisionObject, child);
    if (!e || !Accepts(*e, mask, triggers)) return m_closestHitFraction;
    // The fraction starts at 1, so a hit exactly at the end of the sweep is dropped, and of two
    // equal hits the first stays.
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    entry = e;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point = r.m_hitPointLocal;  // world space, whatever the name says
    return r.m_hitFraction;
  }
};

// Collects each collider touching the probe once, in whatever order Bullet reports them; Overlap
// sorts them afterwards.
struct OverlapCollect : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* probe;
  uint32_t mask;
  bool triggers;
  std::vector<Collider*> found;
  OverlapCollect(const btCollisionObject* p, uint32_t m, bool t) : probe(p), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return AcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points that are near but still apart, with a positive distance. Exactly
    // 0 counts as touching.
    if (cp.getDistance() > 0) return 0;
    // The probe may come as either side of the pair, and the index has to be taken from the same
    // side as the other object.
    const bool firstIsProbe = w0->getCollisionObject() == probe;
    ColliderEntry* e = firstIsProbe ? ResolveObject(w1->getCollisionObject(), index1)
                                    : ResolveObject(w0->getCollisionObject(), index0);
    // A pair usually yields several contact points, hence the search before adding.
    if (e && Accepts(*e, mask, triggers) && std::find(found.begin(), found.end(), e->collider) == found.end())
      found.push_back(e->collider);
    return 0;
  }
};

std::vector<Collider*> SortedByCreation(std::vector<Collider*> v) {
  // Ordering by id rather than by pointer or by Bullet's traversal keeps results repeatable
  // between runs.
  std::sort(v.begin(), v.end(), [](Collider* x, Collider* y) { return x->instanceId() < y->instanceId(); });
  return v;
}

}  // namespace

Transform& RaycastHit::transform() const { return collider->transform(); }
SceneObject& Collision::object() const { return collider->object(); }

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<WorldImpl>(engine)) {
  // Steps by the fixed constant, not by measured frame time. The callback holds this, so the
  // subscription must end before the world goes.
  impl_->subscription = engine.scheduler().On(Phase::Physics, [this] { Step(float(Clock::kFixedStep)); });
}

PhysicsWorld::~PhysicsWorld() { Shutdown(); }

void PhysicsWorld::Shutdown() {
  // Only the stepping stops; impl_ stays, so colliders can still unregister until the world itself
  // is destroyed.
  if (impl_) impl_->subscription.Dispose();
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const Vec3& g) {
  impl_->gravity = g;
  impl_->world.setGravity(ToBt(g));
  // Bullet keeps gravity on each body too, and its world setter passes over sleeping ones. Dynamic
  // bodies that use gravity are therefore set here one by one and woken, or a resting body would
  // ignore the change.
  for (auto& b : impl_->bodies)
    if (b->body && b->applied.useGravity && !b->applied.isKinematic) {
      b->body->setGravity(ToBt(g));
      b->body->activate(true);
    }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log::Warn("SetLayerCollision: layers ", a, " and ", b, " must be within 0..31");
    return;
  }
  auto& m = impl_->layerMatrix;
  // Both rows are written to keep the matrix symmetric: for layers 2 and 5, row 2 gets bit 5 and
  // row 5 gets bit 2. LayersCollide reads just one row and depends on this.
  if (collide) {
    m[size_t(a)] |= LayerBit(b);
    m[size_t(b)] |= LayerBit(a);
  } else {
    m[size_t(a)] &= ~LayerBit(b);
    m[size_t(b)] &= ~LayerBit(a);
  }
  // Pairs that already exist are not touched here; the flag leaves that to the world
  // implementation.
  impl_->layersChanged = true;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->layerMatrix[size_t(a)] & LayerBit(b)) != 0;
}

bool PhysicsWorld::queriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }

void PhysicsWorld::Step(float dt) {
  // Written as a negation so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0)) return;
  impl_->StepOnce(dt);
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

namespace {
// The query's own choice beats the world setting: Ignore gives false even when the global is true.
bool HitTriggers(QueryTriggers q, bool global) {
  return q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && global);
}
}  // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 uint32_t layerMask, QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  const float len = glm::length(direction);
  // The negated tests also catch NaN. A direction too short to normalise gives no hits, and this
  // comes before Sync so bad input changes nothing.
  if (!(len > 1e-8f) || !(maxDistance > 0)) return out;
  impl_->Sync();
  const Vec3 dir = direction / len;
  // The default distance is infinite and would put the ray's end at a non-finite point, so it is
  // capped at 10000.
  const float dist = std::min(maxDistance, kMaxQueryDistance);
  RayCollect cb(layerMask, HitTriggers(triggers, impl_->queriesHitTriggers), true);
  impl_->world.rayTest(ToBt(origin), ToBt(origin + dir * dist), cb);
  for (const RayHitRecord& h : cb.hits) {
    RaycastHit hit;
    // Fractions are relative to the capped length: 0.25 on a ray of 20 is a distance of 5.
    hit.distance = h.fraction * dist;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(FromBt(h.normal));
    hit.collider = h.entry->collider;
    hit.rigidbody = h.entry->body ? h.entry->body->rb : nullptr;
    out.push_back(hit);
  }
  // Equal distances fall back to creation ids, so colliders hit at the same depth come out in a
  // stable order.
  std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) {
    if (x.distance != y.distance) return x.distance < y.distance;
    return x.collider->instanceId() < y.collider->instanceId();
  });
  return out;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                uint32_t layerMask, QueryTriggers triggers) {
  const float len = glm::length(direction);
  if (!(len > 1e-8f) || !(maxDistance > 0)) return std::nullopt;
  impl_->Sync();
  const Vec3 dir = direction / len;
  const float dist = std::min(maxDistance, kMaxQueryDistance);
  // Passing false makes the collector keep one hit, so front() is the nearest.
  RayCollect cb(layerMask, HitTriggers(triggers, impl_->queriesHitTriggers), false);
  impl_->world.rayTest(ToBt(origin), ToBt(origin + dir * dist), cb);
  if (cb.hits.empty()) return std::nullopt;
  const RayHitRecord& h = cb.hits.front();
  RaycastHit hit;
  hit.distance = h.fraction * dist;
  hit.point = origin + dir * hit.distance;
  hit.normal = glm::normalize(FromBt(h.normal));
  hit.collider = h.entry->collider;
  hit.rigidbody = h.entry->body ? h.entry->body->rb : nullptr;
  return hit;
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                   float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  const float len = glm::length(direction);
  if (!(len > 1e-8f) || !(maxDistance > 0) || !(radius > 0)) return std::nullopt;
  impl_->Sync();
  const Vec3 dir = direction / len;
  const float dist = std::min(maxDistance, kMaxQueryDistance);
  btSphereShape sphere(radius);
  // Both poses have the identity rotation, w first; a sphere needs no other.
  btTransform from = Pose(origin, Quat(1, 0, 0, 0)), to = Pose(origin + dir * dist, Quat(1, 0, 0, 0));
  SweepClosest cb(layerMask, HitTriggers(triggers, impl_->queriesHitTriggers));
  impl_->world.convexSweepTest(&sphere, from, to, cb, 0);
  if (!cb.entry) return std::nullopt;
  RaycastHit hit;
  // This is how far the centre travels, not the distance to the contact point: a sphere of radius
  // 1 sent straight at a wall 10 away gives distance 9 and a point at 10.
  hit.distance = cb.m_closestHitFraction * dist;
  hit.point = FromBt(cb.point);
  hit.normal = glm::normalize(FromBt(cb.normal));
  hit.collider = cb.entry->collider;
  hit.rigidbody = cb.entry->body ? cb.entry->body->rb : nullptr;
  return hit;
}

namespace {
std::vector<Collider*> Overlap(WorldImpl& w, btCollisionShape& shape, const btTransform& pose, uint32_t mask,
                               bool triggers) {
  w.Sync();
  // The probe is never added to the world. It only borrows the shape, which the caller must keep
  // alive through the test.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  OverlapCollect cb(&probe, mask, triggers);
  w.world.contactTest(&probe, cb);
  return SortedByCreation(std::move(cb.found));
}
}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                                   QueryTriggers triggers) {
  if (!(radius > 0)) return {};
  btSphereShape sphere(radius);
  return Overlap(*impl_, sphere, Pose(center, Quat(1, 0, 0, 0)), layerMask,
                 HitTriggers(triggers, impl_->queriesHitTriggers));
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                                                uint32_t layerMask, QueryTriggers triggers) {
  // Negative extents count as their size, while a zero or NaN one gives an empty result.
  Vec3 half = glm::abs(halfExtents);
  if (!(half.x > 0 && half.y > 0 && half.z > 0)) return {};
  btBoxShape box(ToBt(half));
  // Normalised because a rotation that is not of unit length would not describe a pure turn.
  return Overlap(*impl_, box, Pose(center, glm::normalize(rotation)), layerMask,
                 HitTriggers(triggers, impl_->queriesHitTriggers));
}

}  // namespace engine
