/*
 * Plays the dealer's side of the shuffle as animator parameters on a model that is built on
 * demand. Every pose, trigger and answer goes through Anim(), which returns the cached animator or
 * first instantiates the model. The manager calls the pose and the put-down directly, while win
 * and lose arrive as messages from Start until OnDestroyed.
 */
#include "game/minigames/cups/huan_wei_zhi_cha.h"

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "game/base/extensions.h"

namespace lockup {

engine::Animator* HuanWeiZhiCha::Anim() {
  if (anim) return anim.get();
  // Without a template nothing is cached, so each later call logs again and its caller skips the
  // animation.
  if (!modelTemplate) {
    engine::log::Error("HuanWeiZhiCha on ", GO->name(), ": no model template");
    return nullptr;
  }
  engine::SceneObject* model = engine::Instantiate(scene(), *modelTemplate, Trans);
  if (!model) return nullptr;
  TransformExtension::SetParentAndReset(model->transform(), Trans);
  anim = model->GetComponent<engine::Animator>();
  if (!anim) anim = model->GetComponentInChildren<engine::Animator>(true);
  if (anim && rac) anim->SetRuntimeAnimatorController(rac.ptr);
  return anim.get();
}

void HuanWeiZhiCha::Start() {
  onWin_ = MsgCenter::AddListener("HuanWeiZhiWin", [this](const std::any& o) { Win(o); });
  onLose_ = MsgCenter::AddListener("HuanWeiZhiLose", [this](const std::any& o) { Lose(o); });
}

void HuanWeiZhiCha::OnDestroyed() {
  // The handlers capture this, so they must be gone before the object is.
  MsgCenter::RemoveListener("HuanWeiZhiWin", onWin_);
  MsgCenter::RemoveListener("HuanWeiZhiLose", onLose_);
}

void HuanWeiZhiCha::SetFang(int) {
  if (engine::Animator* a = Anim()) a->SetTrigger("Fang");
}

void HuanWeiZhiCha::SetFangPose(int index) {
  // Cups 0, 1 and 2 give 0, 0.5 and 1.
  if (engine::Animator* a = Anim()) a->SetFloat("FangType", float(index) * 0.5f);
}

void HuanWeiZhiCha::Win(const std::any&) {
  if (engine::Animator* a = Anim()) a->SetTrigger("Win");
}

void HuanWeiZhiCha::Lose(const std::any&) {
  if (engine::Animator* a = Anim()) a->SetTrigger("Lose");
}

void HuanWeiZhiCha::Register(engine::TypeRegistry& registry) {
  registry.Register<HuanWeiZhiCha>()
      .Field("modelTemplate", &HuanWeiZhiCha::modelTemplate)
      .Field("rac", &HuanWeiZhiCha::rac)
      .Field("anim", &HuanWeiZhiCha::anim);
}

}  // namespace lockup
