#pragma once
// A throwable object: held in a hand, drawing its aim line while its thrower aims, flying along
// the line in the physics steps once released, and telling the duel when it has flown past the
// end of the line. Its collider (tagged "Weapon") is what hits a body.

#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"
#include "game/minigames/duel/pos_info.h"
#include "game/minigames/duel/weapon_type.h"

namespace engine {
class Rigidbody;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class DuoZiDanAimLine;

class Weapon : public BaseBehaviour {
  LOCKUP_COMPONENT(Weapon)

 public:
  static constexpr int kCurvePoints = 32;

  WeaponType weaponType = WeaponType::TiaoLiaoPing;
  engine::Ref<DuoZiDanAimLine> aimLine;
  engine::Ref<engine::SceneObject> trail;
  engine::Ref<engine::SceneObject> rotater;  // the child that spins in flight
  engine::Ref<engine::Rigidbody> body;       // its own, fetched when created
  float speed = 5;
  float rotatePeriod = 2;
  engine::Vec3 rotateAxis{0, 1, 0};
  int normalSign = 1;
  float rotateSpeed = 0;
  float rotateTime = 0;
  float t = 0;
  bool isShowAimLine = false;
  bool isAttack = false;
  engine::Ref<engine::SceneObject> midPos, endPos, endMoveToPos;
  PosInfo posInfo;
  bool isMoveEnd = false;
  float showTime = 0;
  float flyTime = 0;

  bool IsComplete() const { return isComplete_; }
  const std::string& attackerName() const { return attackerName_; }

  void ShowAimLine(engine::SceneObject* mid, engine::SceneObject* end, engine::SceneObject* endMoveTo, float fly);
  void HideAimLine();
  // Hides the aim line and lets go after the release delay of its type.
  void Attack();
  void ShowTrail();
  void SetAttackName(const std::string& atkName) { attackerName_ = atkName; }

  // A new object of the type in the hand, at the type's hold position.
  static Weapon* CreateWeapon(WeaponType type, engine::SceneObject& hand);
  static float GetAttackDelay(WeaponType type);
  static float GetStandType(WeaponType type);
  static float GetAttackType(WeaponType type);
  static float GetReleaseDelay(WeaponType type);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  engine::Vec3 AimEnd() const;
  void Launch();
  bool Curved() const { return bool(midPos); }
  bool isComplete_ = false;
  std::string attackerName_;
};

}  // namespace lockup
