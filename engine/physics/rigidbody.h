#pragma once
// A simulated body. Dynamic bodies fall, collide and write their pose back to the transform
// after every physics step; kinematic ones follow their transform (or MovePosition/MoveRotation)
// and push dynamic bodies out of the way. The body's shape is made of the colliders on its object
// and on children without a Rigidbody of their own; its centre of mass sits at their centre.

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class PhysicsWorld;
namespace detail {
struct BodyEntry;
struct WorldImpl;
}

enum class ForceMode {
  Force,          // continuous, in newtons: scaled by the step and the mass
  Acceleration,   // continuous, ignoring the mass
  Impulse,        // at once, in newton-seconds: scaled by the mass
  VelocityChange  // at once, ignoring the mass
};

// Freezing is along world axes.
struct RigidbodyConstraints {
  bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
  bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
  bool operator==(const RigidbodyConstraints&) const = default;
  static void Reflect(StructFields<RigidbodyConstraints>& f);
};

class Rigidbody : public Component {
  LOCKUP_COMPONENT(Rigidbody)
 public:
  ~Rigidbody() override;

  // Read before every step, so changing them takes effect at the next one.
  float mass = 1;            // kg, above zero
  float drag = 0;            // linear damping: the velocity loses drag × step of itself each step
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  // Sweeps fast bodies against solid colliders so they do not pass through thin ones.
  bool continuousCollision = false;
  RigidbodyConstraints constraints;

  // Centre-of-mass velocity in m/s and angular velocity in radians/s, world space.
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& w);

  // The pose the simulation holds for the object, and its centre of mass.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 worldCenterOfMass() const;

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  // As AddForce, applied at a world point: also turns the body.
  void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // A push away from `position`, falling off linearly to nothing at `radius` (0: no falloff),
  // measured to the centre of mass. upwardsModifier lowers the point the push comes from, so the
  // body is also thrown upwards.
  void AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // Kinematic bodies sweep to the pose during the next step (pushing what is in the way) and the
  // transform follows. Dynamic bodies are placed there at the next step.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  void Sleep();
  void WakeUp();
  bool isSleeping() const;
  bool inWorld() const { return entry_ != nullptr; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct detail::WorldImpl;
  detail::BodyEntry* Ready() const;  // the entry with its simulated body made, or null
  PhysicsWorld* world_ = nullptr;
  detail::BodyEntry* entry_ = nullptr;
  // Kept while out of the world so a body picks up where it was.
  Vec3 velocity_{0, 0, 0};
  Vec3 angularVelocity_{0, 0, 0};
};

}  // namespace engine
