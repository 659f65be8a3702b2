#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "game/registration.h"
#include "game/rewards/charater_skin.h"
#include "game/rewards/skin_bone_save.h"
#include "game/rewards/ui3d.h"

namespace lockup {

// The types of skins and the character preview.
void RegisterSkins(engine::Engine& engine) {
  auto& registry = engine.Get<engine::TypeRegistry>();
  CharaterSkin::Register(registry);
  SkinBoneSave::Register(registry);
  UI3d::Register(registry);
  UI3dView::Register(registry);
}

}  // namespace lockup
