/*
 * Saves the bone names of a model's own mesh, then looks those names up in another skeleton's bone
 * list; until names are saved, GetBones returns an empty list.
 */
#include "game/rewards/skin_bone_save.h"

#include "engine/content/registry.h"

namespace lockup {

void SkinBoneSave::SaveBoneName() {
  mSkinnedMesh = object().GetComponent<engine::SkinnedMeshRenderer>();
  boneNameList.clear();
  rootBone.clear();
  if (!mSkinnedMesh) return;
  // An unset bone is saved as an empty string, so boneNameList keeps one entry per mesh bone.
  for (auto& bone : mSkinnedMesh->bones) boneNameList.push_back(bone ? bone->name() : std::string());
  if (mSkinnedMesh->rootBone) rootBone = mSkinnedMesh->rootBone->name();
}

std::vector<engine::Ref<engine::SceneObject>> SkinBoneSave::GetBones(
    const std::vector<engine::Ref<engine::SceneObject>>& bones) {
  rootBoneTrans.reset();
  std::vector<engine::Ref<engine::SceneObject>> result;
  // Saved names drive the outer loop: saved A, B against bones B, A gives A, B.
  for (const std::string& saved : boneNameList)
    for (const auto& bone : bones) {
      if (!bone) continue;
      if (bone->name() == saved) result.push_back(bone);
      // The first match wins, and the root need not be in boneNameList.
      if (!rootBoneTrans && bone->name() == rootBone) rootBoneTrans = bone;
    }
  return result;
}

void SkinBoneSave::Register(engine::TypeRegistry& registry) {
  registry.Register<SkinBoneSave>()
      .Field("mSkinnedMesh", &SkinBoneSave::mSkinnedMesh)
      .Field("boneNameList", &SkinBoneSave::boneNameList)
      .Field("rootBone", &SkinBoneSave::rootBone)
      .Method("SaveBoneName", &SkinBoneSave::SaveBoneName);
}

}  // namespace lockup
