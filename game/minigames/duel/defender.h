#pragma once
// The player's prisoner in the duel: leans out of an object's line as the finger drags, throws
// back when every object of the wave has flown past, and falls when one hits its head or chest.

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

class Defender : public BaseBehaviour {
  LOCKUP_COMPONENT(Defender)

 public:
  static constexpr float kLeanRate = 7;  // of the way to the target lean per second
  static constexpr float kThrowSoundDelay = 0.3f;

  engine::Asset<engine::Template> modelTemplate;
  engine::Asset<engine::AnimatorController> rac;
  WeaponType weaponType = WeaponType::TiaoLiaoPing;
  engine::Ref<engine::SceneObject> hand;
  float lingMinDu = 10;
  engine::Ref<engine::Animator> anim;
  float x = 0.5f;   // lean: 0 and 1 the two sides, 0.5 upright
  float tx = 0.5f;  // the lean it moves towards
  engine::Ref<Weapon> weapon;  // the object in hand
  bool isReady = false;
  bool hasInited = false;
  engine::Ref<engine::SceneObject> yanWu;

  engine::SceneObject* head() const { return body_.head.get(); }
  bool IsDead() const { return isDead_; }

  // A drag of delta screen pixels: across the whole screen width moves the target by 1.
  void OnDrag(engine::Vec2 delta);
  void SetX(float value) { tx = value; }
  void Stop() { tx = 0.5f; }
  void Ready();
  void Attack();
  void HideWeapon();
  void Defend();
  void Revert();
  void Dead();

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;
  void Update() override;
  void OnDestroyed() override;

 private:
  void Init();
  void OnHit(engine::Collider& c);
  void ShowWeapon(bool shown);
  FighterBody body_;
  bool isDead_ = false;
};

}  // namespace lockup
