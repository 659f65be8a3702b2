/*
 * Builds a fighter's model under its owner and makes it able to be hit. The animator comes first
 * because the bones are looked up through it, and the colliders come last because they sit on
 * those bones. A failed step returns false before any collider is added.
 */
#include "game/minigames/duel/fighter_body.h"

#include "engine/anim/animator.h"
#include "engine/content/template.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/base/base_behaviour.h"
#include "game/base/extensions.h"
#include "game/screens/listeners.h"

namespace lockup {

namespace {
// The body is kinematic and without gravity, so physics does not pull the bone away from its
// animated pose.
void AddHitBody(engine::SceneObject& bone, std::function<void(engine::Collider&)> onHit) {
  auto* body = bone.AddComponent<engine::Rigidbody>();
  body->isKinematic = true;
  body->useGravity = false;
  auto* listener = bone.AddComponent<TriggerListener>();
  listener->onEnter = std::move(onHit);
}
}  // namespace

bool FighterBody::Build(BaseBehaviour& owner, const engine::Asset<engine::Template>& modelTemplate,
                        const engine::Asset<engine::AnimatorController>& rac,
                        std::function<void(engine::Collider&)> onHit) {
  const std::string& who = owner.object().name();
  if (!modelTemplate) {
    engine::log::Error(owner.TypeName(), " on ", who, ": no model template");
    return false;
  }
  engine::SceneObject* m = engine::Instantiate(owner.scene(), *modelTemplate, &owner.object().transform());
  if (!m) return false;
  TransformExtension::SetParentAndReset(m->transform(), &owner.object().transform());
  model = m;
  anim = m->GetComponent<engine::Animator>();
  if (!anim) anim = m->GetComponentInChildren<engine::Animator>(true);
  if (!anim) {
    engine::log::Error(owner.TypeName(), " on ", who, ": the model has no animator");
    return false;
  }
  if (rac) anim->SetRuntimeAnimatorController(rac.ptr);
  // Logs a missing bone and returns null instead of stopping, so one run names every bone the
  // model lacks.
  auto bone = [&](const char* name) -> engine::SceneObject* {
    engine::Transform* t = anim->GetBoneTransform(name);
    if (!t) engine::log::Error(owner.TypeName(), " on ", who, ": the model has no bone \"", name, "\"");
    return t ? &t->object() : nullptr;
  };
  hand = bone("Bone001");
  head = bone("Bip001 Head");
  chest = bone("Bip001 Spine1");
  if (!hand || !head || !chest) return false;

  auto* ball = head->AddComponent<engine::SphereCollider>();
  ball->isTrigger = true;
  // Along the bone the ball reaches from 0.17 - 0.24 = -0.07 to 0.41, and the chest box below from
  // 0.02 - 0.25 = -0.23 to 0.27.
  ball->radius = kHeadRadius;
  ball->center = kHeadCenter;
  auto* box = chest->AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  box->size = kChestSize;
  box->center = kChestCenter;
  // The head gets a copy and the chest the original. Moving it first would leave nothing to call
  // for the second bone.
  AddHitBody(*head, onHit);
  AddHitBody(*chest, std::move(onHit));
  return true;
}

}  // namespace lockup
