/*
 * Rewinds and opens a small chest with the big chest's shared function and trigger name, so a
 * renamed trigger must change in both kinds of controller.
 */
#include "game/rewards/little_chest.h"

#include "engine/content/registry.h"
#include "game/rewards/big_chest.h"

namespace lockup {

void LittleChest::Init() { InitChestAnimator(mAnima, object()); }

void LittleChest::Open() {
  if (mAnima) mAnima->SetTrigger(BigChest::kOpenTrigger);
}

void LittleChest::Register(engine::TypeRegistry& registry) {
  registry.Register<LittleChest>().Field("mAnima", &LittleChest::mAnima).Method("Open", &LittleChest::Open);
}

}  // namespace lockup
