/*
 * Describes the slap fight to the mini-game framework by filling one MiniGameKind: its names and
 * texts, the manager type, and three hooks. install registers the fight's component types, bot
 * builds a new SlapBot at each call, and actors names SlapActors.
 */
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/slap/actors.h"
#include "game/minigames/slap/da_er_guang_ctrl.h"
#include "game/minigames/slap/da_er_guang_manager.h"
#include "game/minigames/slap/fan_ren_ctrl.h"
#include "game/minigames/slap/left_right_pointer.h"
#include "game/minigames/slap/slap_bot.h"
#include "game/minigames/slap/ui_da_er_guang.h"

LOCKUP_MINIGAME_KIND(slap) {
  using namespace lockup;
  MiniGameKind kind;
  kind.type = 1;
  kind.name = "slap";
  kind.prefix = "DaErGuang";
  kind.manager = std::string(DaErGuangManager::kTypeName);
  kind.hint = "Slap your opponent!";
  kind.screen = "MiniGames/Slap/UIDaErGuang";
  kind.install = [](engine::Engine& engine) {
    auto& registry = engine.Get<engine::TypeRegistry>();
    LeftRightPointer::Register(registry);
    FanRenCtrl::Register(registry);
    UIDaErGuang::Register(registry);
    DaErGuangManager::Register(registry);
    // DaErGuangCtrl has no Register of its own, so its type is entered here together with its
    // base.
    registry.Register<DaErGuangCtrl>().Inherits<UIListener>(registry);
  };
  kind.bot = [] { return std::make_unique<SlapBot>(); };
  kind.actors = SlapActors;
  return kind;
}
