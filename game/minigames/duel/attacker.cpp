/*
 * Drives one opponent through an attempt: take position, show the flight line, throw, and possibly
 * be struck down. StartAttack restarts all of this and schedules ShowAimLine and Attack on timers,
 * while a moving attacker gets its weapon separately when its run ends. Hits arrive through the
 * callback given to the body in Init, and a valid one leads through OnHit to Dead, which tells the
 * manager of the win. Init must come before anything that uses the animator or hand.
 */
#include "game/minigames/duel/attacker.h"

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"
#include "game/base/tools.h"
#include "game/minigames/duel/duo_zi_dan_manager.h"
#include "game/minigames/duel/end_point_match.h"
#include "game/minigames/duel/weapon.h"
#include "game/services/audio_manager.h"
#include "game/services/platform.h"

namespace lockup {

namespace {
constexpr float kTurnBack = 0.2f;  // seconds to face forward again on arrival

void SetMatch(engine::SceneObject* point, bool on) {
  if (!point) return;
  if (auto* match = point->GetComponent<EndPointMatch>()) match->SetEnabled(on);
}
}  // namespace

bool Attacker::IsComplete() const { return weapon && weapon->IsComplete(); }

void Attacker::OnAwake() {
  Init();
  // A moving attacker stays empty-handed until its run ends.
  if (!isMove) TakeNewWeapon();
  // A sliding end point has its own path; a fixed one follows the defender's head.
  if (endMoveTo) {
    SetMatch(end.get(), false);
    SetMatch(endMoveTo.get(), false);
  } else {
    SetMatch(end.get(), true);
  }
}

void Attacker::Init() {
  // Called from both OnAwake and StartAttack; the guard keeps the body from being built twice and
  // home_ from being read again after a run has moved the attacker.
  if (hasInited) return;
  hasInited = true;
  home_ = Trans->position();
  body_.Build(*this, modelTemplate, rac, [this](engine::Collider& c) { OnHit(c); });
  anim = body_.anim;
  hand = body_.hand;
}

void Attacker::TakeNewWeapon() {
  // The old weapon goes first, so a retry does not leave two in the hand.
  weapon = Tools::DestroyGO(weapon.get());
  if (hand) weapon = Weapon::CreateWeapon(weaponType, *hand);
  if (anim) {
    anim->SetFloat("StandType", Weapon::GetStandType(weaponType));
    anim->Play("Stand", 0, 0);
  }
}

void Attacker::StartAttack() {
  Init();
  // Timers left from an earlier attempt would otherwise show the line or throw in the middle of
  // this one.
  StopAllInvokes();
  isDead = false;
  engine::SceneObject* model = body_.model.get();
  if (isMove) {
    weapon = Tools::DestroyGO(weapon.get());
    if (anim) anim->Play("Run", 0, 0);
    engine::Vec3 d = Trans->right();
    if (isLeft) d = -d;
    if (model) {
      engine::Tweens::Kill(&model->transform());
      model->transform().SetRotation(engine::math::LookRotation(d));
    }
    engine::Tweens::Kill(Trans);
    // The run ends at home_ and starts moveDst behind it. With moveDst 6 and moveSpeed 3 it takes
    // 2 s after runDelay; a speed of zero or less gives a duration of 0 instead of a division by
    // zero.
    Trans->SetPosition(home_ - d * moveDst);
    engine::Tweens::Move(*Trans, home_, moveSpeed > 0 ? moveDst / moveSpeed : 0)
        .SetEase(engine::Ease::Linear)
        .SetDelay(runDelay)
        .Bind(*GO)
        .OnComplete([this] {
          if (hand) weapon = Weapon::CreateWeapon(weaponType, *hand);
          if (engine::SceneObject* m = body_.model.get())
            engine::Tweens::LocalRotate(m->transform(), {0, 0, 0}, kTurnBack).Bind(*m);
          if (anim) {
            anim->SetFloat("StandType", Weapon::GetStandType(weaponType));
            anim->SetTrigger("Stand");
          }
        });
  } else if (!weapon || weapon->isAttack || weapon->IsComplete()) {
    // A second try of the wave: the object it threw is gone or far away, so it takes a fresh one.
    TakeNewWeapon();
  } else if (anim) {
    anim->Play("Stand", 0, 0);
  }
  // The line appears one flight time before the throw: delay 3 and flyTime 1 show it at 2 s. A
  // moving attacker has to arrive before that, since ShowAimLine does nothing without a weapon.
  Invoke([this] { ShowAimLine(); }, delay - flyTime);
  Invoke([this] { Attack(); }, delay);
}

void Attacker::ShowAimLine() {
  if (weapon) weapon->ShowAimLine(mid.get(), end.get(), endMoveTo.get(), flyTime);
}

void Attacker::Attack() {
  if (anim) {
    // The slowed animation lasts until the kThrowRecovery timer below, or until Dead resets the
    // speed.
    anim->speed = kSlowThrow;
    anim->SetFloat("AttackType", Weapon::GetAttackType(weaponType));
    anim->SetTrigger("Attack");
  }
  if (weapon) {
    weapon->SetAttackName(GO->name());
    weapon->Attack();
  }
  if (const WeaponInfo* info = WeaponInfoOf(weaponType)) {
    // The text is copied into the timer's callback, so the callback does not depend on info later.
    const std::string sound = info->throwSound;
    Invoke([sound] { AudioManager::PlayAudio(sound); }, info->throwSoundDelay);
  }
  Invoke(
      [this] {
        if (anim) anim->speed = 1;
      },
      kThrowRecovery);
}

void Attacker::OnHit(engine::Collider& c) {
  // Its own object, in the hand or still on its way, never counts.
  if (isDead || !IsComplete() || !c.object().CompareTag("Weapon")) return;
  Platform::Vibrate(60, 15);
  AudioManager::PlayMultiAudio("5_JiZhong");
  // The effect of an earlier hit is removed, so one at most is kept.
  yanWu = Tools::Destroy(yanWu.get());
  if (DuoZiDanManager* m = DuoZiDanManager::Instance(); m && m->mingZhongYanWu)
    yanWu = engine::Instantiate(scene(), *m->mingZhongYanWu, c.object().transform().position(), engine::math::Identity());
  // The striking object is destroyed after its position has been used for the effect.
  if (Weapon* w = c.object().GetComponentInParent<Weapon>()) Tools::Destroy(&w->object());
  Dead();
}

void Attacker::Dead() {
  // Keeps GameWin to one call per attempt; StartAttack clears the flag.
  if (isDead) return;
  isDead = true;
  if (anim) {
    // A hit during the slowed throw would otherwise play the fall at that speed.
    anim->speed = 1;
    anim->SetTrigger("Dead");
  }
  if (DuoZiDanManager* m = DuoZiDanManager::Instance()) m->GameWin();
}

void Attacker::OnDestroyed() {
  // The weapon and the hit effect are separate objects, so both are removed here along with the
  // attacker.
  weapon = Tools::DestroyGO(weapon.get());
  yanWu = Tools::Destroy(yanWu.get());
}

void Attacker::Register(engine::TypeRegistry& registry) {
  registry.Register<Attacker>()
      .Field("modelTemplate", &Attacker::modelTemplate)
      .Field("rac", &Attacker::rac)
      .Field("weaponType", &Attacker::weaponType)
      .Field("delay", &Attacker::delay)
      .Field("isMove", &Attacker::isMove)
      .Field("isLeft", &Attacker::isLeft)
      .Field("moveSpeed", &Attacker::moveSpeed)
      .Field("moveDst", &Attacker::moveDst)
      .Field("runDelay", &Attacker::runDelay)
      .Field("flyTime", &Attacker::flyTime)
      .Field("hand", &Attacker::hand)
      .Field("mid", &Attacker::mid)
      .Field("end", &Attacker::end)
      .Field("endMoveTo", &Attacker::endMoveTo)
      .Field("anim", &Attacker::anim)
      .Field("weapon", &Attacker::weapon)
      .Field("isDead", &Attacker::isDead)
      .Field("hasInited", &Attacker::hasInited)
      .Field("yanWu", &Attacker::yanWu);
}

}  // namespace lockup
