/*
 * Spawns one prisoner's model and effects, then plays its half of each exchange on timers. Init
 * has to come first, since it finds the animator, hand bones and effects that the other methods
 * use. For one slap, the attacker's Da and the victim's AIDa must be given the same atk and
 * random, because both look up their timing in SwingFor. AIDa changes the hit points at once,
 * while Impact runs later, shows the hit and asks the manager to redraw the hearts. A missing
 * model or effect is skipped.
 */
#include "game/minigames/slap/fan_ren_ctrl.h"

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "game/base/extensions.h"
#include "game/minigames/slap/da_er_guang_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/platform.h"

namespace lockup {

namespace {

// Both sides of one exchange read the same draw, so the swing and the reaction agree; the
// bands are the same on both sides (random <= 1/3, <= 2/3, above).
constexpr float kThird = 0.3333f, kTwoThirds = 0.6667f;

// Gives null for an unset template, so callers test the result. The reset makes positions applied
// afterwards count from the parent's origin.
engine::SceneObject* Spawn(engine::Scene& scene, const engine::Asset<engine::Template>& tpl,
                           engine::Transform* parent) {
  if (!tpl) return nullptr;
  engine::SceneObject* o = engine::Instantiate(scene, *tpl, parent);
  if (o) TransformExtension::SetParentAndReset(o->transform(), parent);
  return o;
}

}  // namespace

SlapSwing SwingFor(int atk, float random) {
  // An unluck ignores the draw and has one fixed swing.
  if (atk <= 0) return {0.0f, false, 17 / 30.f, 1.0f, 0.7f};
  if (random > kTwoThirds) return {0.1f, true, 16 / 30.f, 0.9f, 0.7f};
  // A draw of 0.5 ends here for good and perfect slaps alike: right hand, trail from about 0.77 s
  // to 1.17 s, hit at 0.9667 s.
  if (random > kThird) return {0.2f, false, 23 / 30.f, 35 / 30.f, 0.9667f};
  return {0.3f, false, 11 / 30.f, 1.6f, 1.3333f};
}

void FanRenCtrl::Init(bool gongJi) {
  // A second call leaves hit points and stance alone; Revert is what resets them.
  if (hasInited) return;
  hasInited = true;
  if (engine::SceneObject* model = Spawn(scene(), modelTemplate, Trans)) {
    anim = model->GetComponent<engine::Animator>();
    if (!anim) anim = model->GetComponentInChildren<engine::Animator>(true);
    if (anim && rac) anim->SetRuntimeAnimatorController(rac.ptr);
  } else {
    engine::log::Error("FanRenCtrl on ", GO->name(), ": no model template");
  }

  if (engine::SceneObject* fx = Spawn(scene(), fxErGuang, Trans)) {
    fx->transform().SetLocalPosition(kImpactPosition);
    fx->SetActive(false);
    psErGuang = fx->GetComponentInChildren<engine::ParticleSystem>(true);
  }

  // The bone belongs to the model, so this must follow the model's set-up. Without it the stars
  // hang on the prisoner's own transform.
  engine::Transform* head = anim ? anim->GetBoneTransform("Bip001 Head") : nullptr;
  if (engine::SceneObject* fx = Spawn(scene(), fxDaYun, head ? head : Trans)) {
    fx->transform().SetLocalPosition(kStarsPosition);
    fx->transform().SetLocalEulerAngles(kStarsRotation);
    fx->SetActive(false);
    psDaYun = fx->GetComponentInChildren<engine::ParticleSystem>(true);
  }

  if (anim) {
    if (engine::Transform* l = anim->GetBoneTransform("Bip001 L Hand")) leftHand = &l->object();
    if (engine::Transform* r = anim->GetBoneTransform("Bip001 R Hand")) rightHand = &r->object();
  }
  // Stays on the prisoner until Da moves it to the striking hand.
  if (engine::SceneObject* fx = Spawn(scene(), fxShouFeng, Trans)) {
    fx->SetActive(false);
    psShouFeng = fx;
  }

  hp = 3;
  isLose = false;
  if (anim) {
    anim->SetBool("IsWin", false);
    anim->SetBool("IsLose", false);
    anim->Play(gongJi ? "GongJi" : "FangShou", 0, 0);
  }
}

void FanRenCtrl::Da(int atk, float random) {
  const SlapSwing swing = SwingFor(atk, random);
  if (anim) anim->SetTrigger("Da");
  engine::SceneObject* hand = (swing.leftHand ? leftHand : rightHand).get();
  if (engine::SceneObject* trail = psShouFeng.get()) {
    if (hand) TransformExtension::SetParentAndReset(trail->transform(), &hand->transform());
  }
  if (anim) anim->SetFloat("DaType", swing.daType);
  Invoke(
      [this] {
        if (psShouFeng) psShouFeng->SetActive(true);
      },
      swing.trailOn);
  Invoke(
      [this] {
        if (psShouFeng) psShouFeng->SetActive(false);
      },
      swing.trailOff);
}

void FanRenCtrl::AIDa(int atk, float random) {
  if (psShouFeng) psShouFeng->SetActive(false);
  // This can pass zero: 1 hit point less a perfect slap gives -1, hence the <= below.
  hp -= atk;
  if (hp <= 0) {
    isLose = true;
    if (anim) anim->SetBool("IsLose", true);
  }
  const float d = SwingFor(atk, random).impact;
  // No impact in SwingFor is below 0.7, which keeps this delay from going negative: 0.9667 gives
  // about 0.27 s and 0.7 gives 0.
  Invoke([] { AudioManager::PlayAudio("1_ShanErGuang"); }, d - 0.7f);
  Invoke([] { AudioManager::PlayAudio("2_XuanYun"); }, d + 0.4f);
  Invoke([this, atk] { Impact(atk); }, d);
}

void FanRenCtrl::Impact(int atk) {
  Platform::Vibrate(50, 15);
  if (engine::ParticleSystem* stars = psDaYun.get()) {
    engine::SceneObject& o = stars->object();
    o.SetActive(true);
    stars->Play();
    // 540 degrees in 1.6 s is one and a half turns, ending as the timer below hides the stars.
    engine::Tweens::LocalRotate(o.transform(), {0, 0, 540}, 1.6f, engine::RotateMode::LocalAxisAdd)
        .SetEase(engine::Ease::Linear)
        .Bind(*GO);
    Invoke(
        [this] {
          if (psDaYun) psDaYun->object().SetActive(false);
        },
        1.6f);
  }
  if (engine::ParticleSystem* hit = psErGuang.get()) {
    hit->object().SetActive(true);
    hit->Play(true);
  }
  if (anim) {
    anim->SetTrigger("AiDa");
    // AIDa has already set isLose, so the deciding slap picks 1.0 whatever its grade; otherwise
    // unluck and good give 0 and perfect 0.2.
    anim->SetFloat("AiDaType", isLose ? 1.0f : atk < 2 ? 0.0f : 0.2f);
  }
  if (DaErGuangManager* m = DaErGuangManager::Instance()) m->UpdateHP();
}

void FanRenCtrl::Win() {
  if (anim) anim->SetBool("IsWin", true);
}

void FanRenCtrl::SetContinue(bool state) {
  if (anim) anim->SetBool("IsContinue", state);
}

void FanRenCtrl::Revert(bool player) {
  if (player) hp = 3;
  // If this stayed set, the next Impact would pick the knock-out reaction whatever the hit points.
  isLose = false;
  if (anim) {
    anim->SetBool("IsContinue", false);
    anim->SetBool("IsWin", false);
    anim->SetBool("IsLose", false);
    anim->Play(player ? "GongJi" : "FangShou", 0, 0);
  }
}

void FanRenCtrl::OnDestroyed() {
  // The pending lambdas capture this, so they must not outlive the object.
  StopAllInvokes();
  psShouFeng = Tools::Destroy(psShouFeng.get());
}

void FanRenCtrl::Register(engine::TypeRegistry& registry) {
  registry.Register<FanRenCtrl>()
      .Field("modelTemplate", &FanRenCtrl::modelTemplate)
      .Field("rac", &FanRenCtrl::rac)
      .Field("isPlayer", &FanRenCtrl::isPlayer)
      .Field("fxErGuang", &FanRenCtrl::fxErGuang)
      .Field("fxShouFeng", &FanRenCtrl::fxShouFeng)
      .Field("fxDaYun", &FanRenCtrl::fxDaYun)
      .Field("psErGuang", &FanRenCtrl::psErGuang)
      .Field("psDaYun", &FanRenCtrl::psDaYun)
      .Field("psShouFeng", &FanRenCtrl::psShouFeng)
      .Field("leftHand", &FanRenCtrl::leftHand)
      .Field("rightHand", &FanRenCtrl::rightHand)
      .Field("anim", &FanRenCtrl::anim)
      .Field("isLose", &FanRenCtrl::isLose)
      .Field("hp", &FanRenCtrl::hp)
      .Field("hasInited", &FanRenCtrl::hasInited);
}

}  // namespace lockup
