/*
 * Builds the prisoner from his model template, hangs the name board on his hand, and later turns
 * him and plays his sparkle on request. The steps of Start() build on each other: the model gives
 * the animator, the animator the hands, and the right hand the board. A piece that is missing is
 * skipped along with what hangs on it, and Turn() and TakeAPhoto() check for what they use.
 */
#include "game/minigames/photo/pai_zhao_cha.h"

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/render/particle_system.h"
#include "game/base/extensions.h"

namespace lockup {

void PaiZhaoCha::Start() {
  if (modelTemplate) {
    if (engine::SceneObject* model = engine::Instantiate(scene(), *modelTemplate, Trans)) {
      TransformExtension::SetParentAndReset(model->transform(), Trans);
      // The offset is set after the reset, so it has the last word on the position.
      engine::Vec3 p = model->transform().localPosition();
      p.z = -0.1f;
      model->transform().SetLocalPosition(p);
      anim = model->GetComponent<engine::Animator>();
      // The model's root is tried first, then its children.
      if (!anim) anim = model->GetComponentInChildren<engine::Animator>(true);
      if (anim && rac) anim->SetRuntimeAnimatorController(rac.ptr);
    }
  } else {
    engine::log::Error("PaiZhaoCha on ", GO->name(), ": no model template");
  }
  // Tests anim rather than the model, since anim is a registered field and can be set without one.
  if (anim) {
    if (engine::Transform* r = anim->GetBoneTransform(rightHandBone)) rightHandRoot = &r->object();
    if (engine::Transform* l = anim->GetBoneTransform(leftHandBone)) leftHandRoot = &l->object();
  }
  if (paiZi && rightHandRoot) {
    if (engine::SceneObject* board = engine::Instantiate(scene(), *paiZi, &rightHandRoot->transform())) {
      TransformExtension::SetParentAndReset(board->transform(), &rightHandRoot->transform());
      board->transform().SetLocalPosition(boardPosition);
      board->transform().SetLocalEulerAngles(boardRotation);
      paizi = board;
    }
  }
  // Hidden until TakeAPhoto() switches it on at the first photo.
  if (successPs) successPs->object().SetActive(false);
}

// With a null hand, as when he turns back to the front, the board stays with the hand that held it
// last.
void PaiZhaoCha::Turn(const std::string& trigger, engine::SceneObject* hand) {
  if (anim) anim->SetTrigger(trigger);
  if (hand && paizi) paizi->transform().SetParent(&hand->transform(), true);
}

void PaiZhaoCha::TakeAPhoto() {
  if (!successPs) return;
  successPs->object().SetActive(true);
  successPs->Play(true);
}

void PaiZhaoCha::Register(engine::TypeRegistry& registry) {
  registry.Register<PaiZhaoCha>()
      .Field("modelTemplate", &PaiZhaoCha::modelTemplate)
      .Field("rac", &PaiZhaoCha::rac)
      .Field("paiZi", &PaiZhaoCha::paiZi)
      .Field("successPs", &PaiZhaoCha::successPs)
      .Field("anim", &PaiZhaoCha::anim)
      .Field("rightHandRoot", &PaiZhaoCha::rightHandRoot)
      .Field("leftHandRoot", &PaiZhaoCha::leftHandRoot)
      .Field("paizi", &PaiZhaoCha::paizi)
      .Field("rightHandBone", &PaiZhaoCha::rightHandBone)
      .Field("leftHandBone", &PaiZhaoCha::leftHandBone)
      .Field("boardPosition", &PaiZhaoCha::boardPosition)
      .Field("boardRotation", &PaiZhaoCha::boardRotation);
}

}  // namespace lockup
