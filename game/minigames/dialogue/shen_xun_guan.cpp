/*
 * Puts a character's model into the scene and drives the interrogator through triggers on its
 * animator. SpawnCharacter also serves DuiHuaCha. Init has to run first, since the looks and the
 * endings do nothing until `anim` is set.
 */
#include "game/minigames/dialogue/shen_xun_guan.h"

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/engine.h"
#include "game/base/extensions.h"

namespace lockup {

engine::Animator* SpawnCharacter(BaseBehaviour& owner, const engine::Asset<engine::Template>& modelTemplate,
                                 const engine::Asset<engine::AnimatorController>& rac) {
  engine::SceneObject* model = modelTemplate ? engine::Instantiate(owner.scene(), *modelTemplate, owner.Trans) : nullptr;
  if (!model) {
    engine::log::Error(owner.TypeName(), " on ", owner.GO->name(), ": no model template");
    return nullptr;
  }
  TransformExtension::SetParentAndReset(model->transform(), owner.Trans);
  engine::Animator* anim = model->GetComponent<engine::Animator>();
  // The animator may sit on the model's root or on an object below it.
  if (!anim) anim = model->GetComponentInChildren<engine::Animator>(true);
  if (anim && rac) anim->SetRuntimeAnimatorController(rac.ptr);
  return anim;
}

void ShenXunGuan::Init() {
  if (hasInited) return;
  // Set before the spawn, so a missing template is logged once and not tried again.
  hasInited = true;
  anim = SpawnCharacter(*this, modelTemplate, rac);
  if (anim)
    if (engine::Transform* baton = TransformExtension::FindInChlidren(anim->transform(), kBaton))
      baton->object().SetActive(false);
}

void ShenXunGuan::Look() {
  // A call outside the idle pose is dropped and leaves `lastRandom` as it was.
  if (!anim || !anim->GetCurrentAnimatorStateInfo(0).IsName("Idle")) return;
  // Redrawn until it differs from the last look; the initial -1 matches no draw, so the first one
  // stands.
  int look = engine().random().Range(0, 3);
  while (look == lastRandom) look = engine().random().Range(0, 3);
  lastRandom = look;
  lastLookTime = float(engine().clock().time());
  anim->SetFloat("LookType", float(look) * 0.2f);
  anim->SetTrigger("Look");
}

void ShenXunGuan::EndLook() {
  if (!anim) return;
  // The value that look 1 gives (1 * 0.2). Unlike Look, this does not ask for the idle pose, as it
  // follows a Win or Lose trigger.
  anim->SetFloat("LookType", 0.2f);
  anim->SetTrigger("Look");
}

void ShenXunGuan::Win() {
  if (anim) anim->SetTrigger("Win");
}

void ShenXunGuan::Lose() {
  if (anim) anim->SetTrigger("Lose");
}

void ShenXunGuan::Register(engine::TypeRegistry& registry) {
  registry.Register<ShenXunGuan>()
      .Field("modelTemplate", &ShenXunGuan::modelTemplate)
      .Field("rac", &ShenXunGuan::rac)
      .Field("anim", &ShenXunGuan::anim)
      .Field("hasInited", &ShenXunGuan::hasInited)
      .Field("lastLookTime", &ShenXunGuan::lastLookTime)
      .Field("lastRandom", &ShenXunGuan::lastRandom);
}

}  // namespace lockup
