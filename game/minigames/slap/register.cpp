/*
 * Registers the slap fight's component types with the engine's type registry, then its autoplay
 * bot.
 */
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "game/core/autoplay_bot.h"
#include "game/minigames/slap/da_er_guang_ctrl.h"
#include "game/minigames/slap/da_er_guang_manager.h"
#include "game/minigames/slap/fan_ren_ctrl.h"
#include "game/minigames/slap/left_right_pointer.h"
#include "game/minigames/slap/slap_bot.h"
#include "game/minigames/slap/ui_da_er_guang.h"
#include "game/registration.h"

namespace lockup {

// The types of the slap mini-game.
void RegisterSlap(engine::Engine& engine) {
  auto& registry = engine.Get<engine::TypeRegistry>();
  LeftRightPointer::Register(registry);
  FanRenCtrl::Register(registry);
  UIDaErGuang::Register(registry);
  DaErGuangManager::Register(registry);
  registry.Register<DaErGuangCtrl>().Inherits<UIListener>(registry);
  // The 1 is the level type that the slap kind also carries; a bot under another number would not
  // match these levels. Each call makes a bot with fresh counts.
  RegisterAutoplayBot(1, [] { return std::make_unique<SlapBot>(); });
}

}  // namespace lockup
