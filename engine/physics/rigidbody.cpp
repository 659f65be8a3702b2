/*
 * Passes a component's calls on to the Bullet body that the physics world keeps for it. OnEnable
 * registers the component with the world, and OnDisable or the destructor takes it out. Queries go
 * through Ready(), which has outstanding world changes carried out first, and fall back on cached
 * or transform values while there is no body. Pushes pass Ready()'s result to Pushable(), so
 * fields changed just before a call already count and kinematic bodies are left alone.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/scene.h"
#include "engine/physics/world_internal.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

Rigidbody::~Rigidbody() {
  if (world_ && entry_) world_->impl_->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
  world_ = engine().Find<PhysicsWorld>();
  if (world_) world_->impl_->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (world_ && entry_) world_->impl_->RemoveBody(*this);
}

detail::BodyEntry* Rigidbody::Ready() const {
  if (!entry_) return nullptr;
  if (entry_->pending || !entry_->body) world_->impl_->Flush();
  // Tested afresh because the flush may change the entry, and a body may still be missing after
  // it.
  return entry_ && entry_->body ? entry_ : nullptr;
}

namespace {
// The body with this component's current settings applied, for pushing it about; null when
// there is none or it is kinematic.
btRigidBody* Pushable(detail::WorldImpl& world, detail::BodyEntry* b) {
  if (!b) return nullptr;
  // Must come before the kinematic test and any getMass() call, so that a new isKinematic or mass
  // is the one used.
  world.ApplySettings(*b, false);
  return b->applied.isKinematic ? nullptr : b->body.get();
}
}  // namespace

Vec3 Rigidbody::velocity() const {
  if (auto* b = Ready()) return FromBt(b->body->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  // Stored first, so the value is kept even when no body takes it.
  velocity_ = v;
  if (btRigidBody* body = Pushable(*world_->impl_, Ready())) {
    // The factor works per axis: (3, 2, 0) with a factor of (0, 1, 1) becomes (0, 2, 0).
    body->setLinearVelocity(ToBt(v) * body->getLinearFactor());
    body->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (auto* b = Ready()) return FromBt(b->body->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  angularVelocity_ = w;
  if (btRigidBody* body = Pushable(*world_->impl_, Ready())) {
    body->setAngularVelocity(ToBt(w) * body->getAngularFactor());
    body->activate(true);
  }
}

Vec3 Rigidbody::position() const {
  if (auto* b = Ready()) return FromBt(b->ObjectPose().getOrigin());
  return transform().position();
}

Quat Rigidbody::rotation() const {
  if (auto* b = Ready()) return FromBt(b->ObjectPose().getRotation());
  return transform().rotation();
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (auto* b = Ready()) return FromBt(b->body->getCenterOfMassPosition());
  return transform().position();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (!world_) return;
  btRigidBody* body = Pushable(*world_->impl_, Ready());
  if (!body) return;
  btVector3 f = ToBt(force);
  // Bullet divides by the mass, so multiplying by it first cancels it out. With mass 2, a
  // VelocityChange of 3 is an impulse of 6, and 6 / 2 gives 3 m/s.
  switch (mode) {
    case ForceMode::Force: body->applyCentralForce(f); break;
    case ForceMode::Acceleration: body->applyCentralForce(f * body->getMass()); break;
    case ForceMode::Impulse: body->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: body->applyCentralImpulse(f * body->getMass()); break;
  }
  body->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
  if (!world_) return;
  btRigidBody* body = Pushable(*world_->impl_, Ready());
  if (!body) return;
  btVector3 f = ToBt(force);
  // Bullet wants an offset from the centre of mass along world axes, not a world point.
  btVector3 at = ToBt(position) - body->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: body->applyForce(f, at); break;
    case ForceMode::Acceleration: body->applyForce(f * body->getMass(), at); break;
    case ForceMode::Impulse: body->applyImpulse(f, at); break;
    case ForceMode::VelocityChange: body->applyImpulse(f * body->getMass(), at); break;
  }
  body->activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (!world_) return;
  btRigidBody* body = Pushable(*world_->impl_, Ready());
  if (!body) return;
  btVector3 t = ToBt(torque);
  // The world inertia tensor, for the modes that ignore it.
  auto inertial = [body](const btVector3& v) {
    const btMatrix3x3& basis = body->getWorldTransform().getBasis();
    // Turns v into body axes, scales it by the diagonal local inertia and turns it back. Bullet's
    // inverse inertia then cancels this, leaving v as the angular change when no rotation is
    // frozen.
    return basis.scaled(body->getLocalInertia()) * basis.transpose() * v;
  };
  switch (mode) {
    case ForceMode::Force: body->applyTorque(t); break;
    case ForceMode::Acceleration: body->applyTorque(inertial(t)); break;
    case ForceMode::Impulse: body->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: body->applyTorqueImpulse(inertial(t)); break;
  }
  body->activate(true);
}

void Rigidbody::AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!Ready()) return;
  const Vec3 center = worldCenterOfMass();
  const float distance = glm::length(center - position);
  if (radius > 0 && distance > radius) return;
  // At radius 4 and distance 1, 1 - 1/4 = 0.75 of the force remains.
  const float falloff = radius > 0 ? 1 - distance / radius : 1;
  // Only the direction uses the lowered point. From the origin with a modifier of 4, a body at (3,
  // 0, 0) is pushed along (0.6, 0.8, 0).
  Vec3 dir = center - (position - Vec3(0, upwardsModifier, 0));
  float len = glm::length(dir);
  // A centre right on the push point gives no direction, and dividing by zero would yield NaN.
  dir = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
  AddForce(dir * (force * falloff), mode);
}

void Rigidbody::MovePosition(const Vec3& p) {
  if (!entry_) {
    transform().SetPosition(p);
    return;
  }
  // Only recorded here, so a second call before the step replaces the first.
  entry_->hasMovePosition = true;
  entry_->movePosition = p;
}

void Rigidbody::MoveRotation(const Quat& q) {
  if (!entry_) {
    transform().SetRotation(q);
    return;
  }
  entry_->hasMoveRotation = true;
  entry_->moveRotation = glm::normalize(q);
}

void Rigidbody::Sleep() {
  if (!world_) return;
  btRigidBody* body = Pushable(*world_->impl_, Ready());
  if (!body) return;
  // Cleared before sleeping, so that old motion does not resume on waking.
  body->setLinearVelocity(btVector3(0, 0, 0));
  body->setAngularVelocity(btVector3(0, 0, 0));
  body->clearForces();
  body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (!world_) return;
  if (btRigidBody* body = Pushable(*world_->impl_, Ready())) body->activate(true);
}

bool Rigidbody::isSleeping() const {
  auto* b = Ready();
  return b && !b->applied.isKinematic && b->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
