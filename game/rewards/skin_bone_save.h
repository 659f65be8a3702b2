#pragma once
// On the root of every skin model: the names of the bones its skinned mesh was bound to when the
// model was made, so the model can be bound to any character's skeleton by name.

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class SkinBoneSave : public engine::Component {
  LOCKUP_COMPONENT(SkinBoneSave)

 public:
  engine::Ref<engine::SkinnedMeshRenderer> mSkinnedMesh;
  std::vector<std::string> boneNameList;
  std::string rootBone;
  engine::Ref<engine::SceneObject> rootBoneTrans;  // run time: the root bone the last GetBones found

  // Authoring: reads the bone names (in bind order) and the root bone name off the model's own
  // skinned mesh renderer.
  void SaveBoneName();
  // The transforms of `bones` whose names match the saved names, in saved order (a name that
  // occurs twice in `bones` gives both; a name that occurs nowhere gives nothing). Also finds
  // the root bone for GetRootBone.
  std::vector<engine::Ref<engine::SceneObject>> GetBones(const std::vector<engine::Ref<engine::SceneObject>>& bones);
  engine::SceneObject* GetRootBone() const { return rootBoneTrans.get(); }

  static void Register(engine::TypeRegistry& registry);
};

}  // namespace lockup
