#pragma once
// A duel attacker: runs in when it is a runner, shows its object's aim line, throws along it,
// and falls when an object thrown back hits its head or chest.

#include "engine/content/asset.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"
#include "game/minigames/duel/fighter_body.h"
#include "game/minigames/duel/weapon_type.h"

namespace engine {
class Animator;
class AnimatorController;
class Collider;
struct Template;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class Weapon;

class Attacker : public BaseBehaviour {
  LOCKUP_COMPONENT(Attacker)

 public:
  static constexpr float kSlowThrow = 0.5f;  // the throw plays at half speed
  static constexpr float kThrowRecovery = 1.5f;

  engine::Asset<engine::Template> modelTemplate;
  engine::Asset<engine::AnimatorController> rac;
  WeaponType weaponType = WeaponType::TiaoLiaoPing;
  float delay = 1;
  bool isMove = false;
  bool isLeft = true;
  float moveSpeed = 4;
  float moveDst = 4;
  float runDelay = 0.1f;
  float flyTime = 0.8f;
  engine::Ref<engine::SceneObject> hand;
  engine::Ref<engine::SceneObject> mid, end, endMoveTo;
  engine::Ref<engine::Animator> anim;
  engine::Ref<Weapon> weapon;
  bool isDead = false;
  bool hasInited = false;
  engine::Ref<engine::SceneObject> yanWu;

  // It has thrown, and its object has flown past the end of its line.
  bool IsComplete() const;
  // The wave starts (or starts again on a second chance).
  void StartAttack();
  void Attack();
  void Dead();

  // Seconds from StartAttack to arriving in place (0 for one that does not run).
  float ArrivalTime() const { return isMove ? runDelay + (moveSpeed > 0 ? moveDst / moveSpeed : 0) : 0; }

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;
  void OnDestroyed() override;

 private:
  void Init();
  void OnHit(engine::Collider& c);
  void ShowAimLine();
  void TakeNewWeapon();
  FighterBody body_;
  engine::Vec3 home_{0};
};

}  // namespace lockup
