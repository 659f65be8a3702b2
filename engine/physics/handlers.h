#pragma once
// What physics tells components about: trigger overlaps and solid contacts. A component that
// wants them inherits TriggerHandler and/or CollisionHandler beside Component; every live
// component of both objects gets the calls (and the components of the Rigidbody's object when
// the collider sits on one of its children).

#include <vector>

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

class TriggerHandler {
 public:
  virtual ~TriggerHandler() = default;
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
};

struct ContactPoint {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};  // from the other collider towards this one
  float separation = 0;  // negative while the two overlap
};

// One solid contact as one side sees it. The pointers are good for the duration of the call.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's body, if it has one
  Collider* thisCollider = nullptr;  // ours
  Vec3 relativeVelocity{0, 0, 0};    // the other's velocity minus ours, before the step
  Vec3 impulse{0, 0, 0};             // total impulse the contact gave our side this step
  std::vector<ContactPoint> contacts;  // empty on exit
  SceneObject& object() const;         // the other collider's object
};

class CollisionHandler {
 public:
  virtual ~CollisionHandler() = default;
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
};

}  // namespace engine
