/*
 * Puts a skin's model under the character and binds its mesh to the character's own bones. Start
 * collects the skeleton, then Init wears the stored skin and subscribes to skin changes, which
 * OnDestroyed ends. The bones must be collected before the first model is created, since the model
 * hangs under the same transform and its bone-named nodes would join the list.
 */
#include "game/rewards/charater_skin.h"

#include <functional>

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/flow/global.h"
#include "game/services/prefs_manager.h"
#include "game/base/res_center.h"
#include "game/rewards/skin_bone_save.h"

namespace lockup {

// The marks may stand anywhere in the name: "Bip001 Head" and "Bone012" count as bones, "Bone12"
// does not.
bool CharaterSkin::IsSkinBone(const std::string& name) {
  return name.find("Bip001") != std::string::npos || name.find("Bone0") != std::string::npos;
}

void CharaterSkin::CollectBones() {
  if (bonesCollected_) return;
  bonesCollected_ = true;
  // Depth first, a node before its children, children in order.
  std::function<void(engine::Transform&)> walk = [&](engine::Transform& t) {
    if (IsSkinBone(t.object().name())) bones.emplace_back(&t.object());
    for (engine::Transform* child : t.children()) walk(*child);
  };
  walk(transform());
}

void CharaterSkin::Start() {
  CollectBones();
  Init();
}

void CharaterSkin::Init() {
  // isInit is already true for a preview character, which therefore never subscribes. Without a
  // prefs manager the flag stays false, so the character does not count as set up.
  if (isInit || !PrefsManager::Instance()) return;
  isInit = true;
  ChangeSkin(PrefsManager::Instance()->PlayerID());
  Global* global = Global::Instance();
  if (!global) return;
  isAddListenr = true;
  // The listener holds a Ref instead of the bare pointer and tests it on each call, so a call
  // after the component is gone does nothing.
  engine::Ref<CharaterSkin> self(this);
  listener_ = global->AddChangePlayerSkin([self](int skinID) {
    if (CharaterSkin* skin = self.get()) skin->ChangeSkin(skinID);
  });
}

void CharaterSkin::ChangeSkin(int skinID) {
  // A call before this component started still binds to the whole skeleton.
  CollectBones();
  // The old model goes before the new one is looked up, so after a failed lookup, load or build
  // the character wears no skin model.
  if (currSkin) scene().Destroy(currSkin.get());
  currSkin.reset();

  Global* global = Global::Instance();
  if (!global) return engine::log::Error("CharaterSkin: no skin table to dress ", object().name(), " in skin ", skinID);
  auto row = global->skinDic.find(skinID);
  if (row == global->skinDic.end())
    return engine::log::Error("CharaterSkin: the Skin table has no skin ", skinID);
  const std::string path = "CharaterSkin/" + row->second.modelName;
  auto tpl = ResCenter::LoadTemplate(path);
  if (!tpl) return engine::log::Error("CharaterSkin: missing skin model \"", path, "\" (skin ", skinID, ")");

  engine::SceneObject* model = engine::Instantiate(scene(), *tpl, &transform());
  if (!model) return engine::log::Error("CharaterSkin: skin model \"", path, "\" could not be built");
  currSkin = model;
  engine::Transform& t = model->transform();
  t.SetLocalPosition({0, 0, 0});
  t.SetLocalEulerAngles({0, 0, 0});
  t.SetLocalScale({1, 1, 1});

  // If this check fails, the new model stays in currSkin with its mesh not bound to the character;
  // the next ChangeSkin removes it.
  auto* save = model->GetComponent<SkinBoneSave>();
  if (!save || !save->mSkinnedMesh)
    return engine::log::Error("CharaterSkin: skin model \"", path, "\" has no SkinBoneSave with its skinned mesh");
  save->mSkinnedMesh->bones = save->GetBones(bones);
  save->mSkinnedMesh->rootBone = save->GetRootBone();
}

void CharaterSkin::OnDestroyed() {
  if (isAddListenr) {
    // The Global may be gone before this component, and then there is nothing left to unsubscribe
    // from.
    if (Global* global = Global::Instance()) global->RemoveChangePlayerSkin(listener_);
    isAddListenr = false;
  }
}

void CharaterSkin::Register(engine::TypeRegistry& registry) {
  registry.Register<CharaterSkin>()
      .Field("currSkin", &CharaterSkin::currSkin)
      .Field("mAnimator", &CharaterSkin::mAnimator)
      .Method("InitInUI3D", &CharaterSkin::InitInUI3D);
}

}  // namespace lockup
