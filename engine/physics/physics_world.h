#pragma once
// The 3D physics world, on Bullet: gravity, which layers collide, one simulation step per fixed
// step (Phase::Physics) with trigger and collision callbacks, and ray, sphere and overlap queries.
//
// How it behaves:
// - Before each step, colliders and bodies whose transform changed (Transform::changeStamp) are
//   moved there; dynamic bodies write their pose back after it.
// - Trigger events need a Rigidbody (kinematic counts) on at least one side; two static
//   colliders never report anything. Solid contacts are reported when a dynamic body is involved.
// - Enter comes once and exit once per pair and side. A collider that leaves the world while
//   touching (disabled, its object deactivated or destroyed) sends the exits right then, while
//   both colliders still exist; everything else is delivered inside the physics step. Contacts
//   are found from the poses at the start of a step, so a body that moves into something is
//   heard of one step after it arrives (things moved by their transform, at once).
// - The layer matrix decides pairs by each collision object's layer: a trigger's or static
//   collider's own object, and for a body's solid colliders the body's object. Queries filter every
//   collider by its own object's layer.
// - Queries first apply moved transforms and new components (SyncTransforms).
// - Deterministic: the same scene and inputs step to the same results.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;
namespace detail {
struct WorldImpl;
}

constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};  // of the surface hit, facing the ray
  float distance = 0;    // from the ray's origin
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's body, if it has one
  Transform& transform() const;    // the collider's
};

class PhysicsWorld : public Subsystem {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Rays longer than this are cut to it.
  static constexpr float kMaxQueryDistance = 10000;

  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  Vec3 gravity() const;
  void SetGravity(const Vec3& gravity);

  // Symmetric; every pair of layers collides until told otherwise.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true) { SetLayerCollision(layerA, layerB, !ignore); }

  // What QueryTriggers::UseGlobal means; true at start.
  bool queriesHitTriggers() const;
  void SetQueriesHitTriggers(bool hit);

  // One simulation step with its callbacks; the engine runs it once per fixed step.
  void Step(float dt);
  // Applies moved transforms, changed fields and new components now.
  void SyncTransforms();

  std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                    uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                                    QueryTriggers triggers = QueryTriggers::UseGlobal) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
  }
  // Every collider along the ray (its nearest hit each), nearest first.
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                     uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  // A sphere swept along the ray; colliders it starts inside of are not reported.
  std::optional<RaycastHit> SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                       float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Colliders touching the sphere or box, in creation order.
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::UseGlobal);
  std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation = Quat(1, 0, 0, 0),
                                    uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);

  size_t bodyCount() const;
  size_t colliderCount() const;
  uint64_t stepCount() const;

  void Shutdown() override;

 private:
  friend class Collider;
  friend class Rigidbody;
  std::unique_ptr<detail::WorldImpl> impl_;
};

}  // namespace engine
