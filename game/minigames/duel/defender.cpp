/*
 * Eases the lean x towards the target tx that drags move, and feeds it to the animator. OnAwake
 * calls Init first, because the object it creates is attached to the hand that the built body
 * supplies. Two flags gate the rest: isReady freezes the lean from Ready until Defend or Revert,
 * and isDead_ lets a hit or a call of Dead count once until Revert. A hit ends in Dead, which
 * reports the loss to DuoZiDanManager.
 */
#include "game/minigames/duel/defender.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/physics/collider.h"
#include "game/base/tools.h"
#include "game/minigames/duel/duo_zi_dan_manager.h"
#include "game/minigames/duel/weapon.h"
#include "game/services/audio_manager.h"
#include "game/services/phone.h"

namespace lockup {

void Defender::OnAwake() {
  Init();
  if (hand) weapon = Weapon::CreateWeapon(weaponType, *hand);
  // Its own object never hits anything.
  if (weapon)
    for (engine::Collider* c : weapon->object().GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(false);
  if (anim) {
    anim->SetFloat("StandType", Weapon::GetStandType(weaponType));
    anim->SetFloat("X", x);
    anim->Play("Defend", 0, 0);
  }
}

void Defender::Init() {
  if (hasInited) return;
  hasInited = true;
  body_.Build(*this, modelTemplate, rac, [this](engine::Collider& c) { OnHit(c); });
  anim = body_.anim;
  hand = body_.hand;
}

void Defender::Update() {
  if (isReady || x == tx) return;
  // Covers a share of the remaining gap per frame, about 0.117 of it at 60 frames a second. The
  // cap at 1 makes a frame longer than 1/7 s land on tx, where it would otherwise overshoot.
  x += (tx - x) * std::min(1.0f, engine().clock().deltaTime() * kLeanRate);
  if (std::abs(tx - x) < 1e-4f) x = tx;
  if (anim) anim->SetFloat("X", x);
}

void Defender::OnDrag(engine::Vec2 delta) {
  // With an XScale of 1, a drag of 180 pixels moves the target from 0.5 to 0.75. The clamp stops
  // it at a side however far the finger goes on.
  tx = std::clamp(tx + delta.x * (1.0f / 720) * Phone::XScale, 0.0f, 1.0f);
}

void Defender::Ready() {
  isReady = true;
  if (anim) {
    anim->SetFloat("StandType", Weapon::GetStandType(weaponType));
    anim->SetTrigger("Stand");
  }
}

void Defender::Attack() {
  Invoke([] { AudioManager::PlayAudio("4_TouZhiWuQi"); }, kThrowSoundDelay);
  if (anim) {
    anim->SetFloat("AttackType", Weapon::GetAttackType(weaponType));
    anim->SetTrigger("Attack");
  }
}

void Defender::ShowWeapon(bool shown) {
  if (weapon) weapon->object().SetActive(shown);
}

void Defender::HideWeapon() { ShowWeapon(false); }

void Defender::Defend() {
  x = 0.5f;
  isReady = false;
  ShowWeapon(true);
  if (anim) {
    anim->SetFloat("X", 0.5f);
    anim->SetTrigger("Defend");
  }
}

void Defender::Revert() {
  isDead_ = false;
  x = tx = 0.5f;
  isReady = false;
  ShowWeapon(true);
  if (anim) {
    // A Dead trigger that the animator has not consumed yet would otherwise play the fall again
    // after the revival.
    anim->ResetTrigger("Dead");
    anim->SetFloat("X", 0.5f);
    anim->Play("Defend", 0, 0);
  }
}

void Defender::OnHit(engine::Collider& c) {
  if (isDead_ || !c.object().CompareTag("Weapon")) return;
  AudioManager::PlayMultiAudio("5_JiZhong");
  yanWu = Tools::Destroy(yanWu.get());
  DuoZiDanManager* m = DuoZiDanManager::Instance();
  if (m && m->mingZhongYanWu)
    yanWu = engine::Instantiate(scene(), *m->mingZhongYanWu, c.object().transform().position(), engine::math::Identity());
  if (Weapon* w = c.object().GetComponentInParent<Weapon>()) {
    // The name has to reach the manager before Dead below, because Dead calls GameLose.
    if (m) m->SetKillerName(w->attackerName());
    Tools::Destroy(&w->object());
  }
  Dead();
}

void Defender::Dead() {
  if (isDead_) return;
  isDead_ = true;
  if (anim) anim->SetTrigger("Dead");
  if (DuoZiDanManager* m = DuoZiDanManager::Instance()) m->GameLose();
}

void Defender::OnDestroyed() {
  weapon = Tools::DestroyGO(weapon.get());
  yanWu = Tools::Destroy(yanWu.get());
}

void Defender::Register(engine::TypeRegistry& registry) {
  registry.Register<Defender>()
      .Field("modelTemplate", &Defender::modelTemplate)
      .Field("rac", &Defender::rac)
      .Field("weaponType", &Defender::weaponType)
      .Field("hand", &Defender::hand)
      .Field("lingMinDu", &Defender::lingMinDu)
      .Field("anim", &Defender::anim)
      .Field("x", &Defender::x)
      .Field("tx", &Defender::tx)
      .Field("weapon", &Defender::weapon)
      .Field("isReady", &Defender::isReady)
      .Field("hasInited", &Defender::hasInited)
      .Field("yanWu", &Defender::yanWu);
}

}  // namespace lockup
