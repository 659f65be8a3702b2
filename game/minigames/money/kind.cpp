/*
 * Describes the money throw to the level flow as one MiniGameKind: its names and hint, the
 * component types to register, and callables that check a level, make a bot and list the actors.
 * Filling it in runs none of those callables; each does its work when it is called.
 */
#include <nlohmann/json.hpp>

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/engine.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/money/actors.h"
#include "game/minigames/money/jing_cha_controller.h"
#include "game/minigames/money/look_at_player.h"
#include "game/minigames/money/money_bot.h"
#include "game/minigames/money/money_rules.h"
#include "game/minigames/money/my_fovr.h"
#include "game/minigames/money/player_ctrl.h"
#include "game/minigames/money/ui_zhao_yu_you.h"
#include "game/minigames/money/yu_you_ctrl.h"
#include "game/minigames/money/zhao_yu_you_ctrl.h"
#include "game/minigames/money/zhao_yu_you_manager.h"

LOCKUP_MINIGAME_KIND(money) {
  using namespace lockup;
  MiniGameKind kind;
  kind.type = 12;
  kind.name = "money";
  kind.prefix = "ZhaoYuYou";
  // Taken from the class itself, so the name cannot drift from the manager's type name.
  kind.manager = std::string(ZhaoYuYouManager::kTypeName);
  kind.hint = "Throw money to other prisoners.";
  kind.screen = "MiniGames/Money/UIZhaoYuYou";
  kind.install = [](engine::Engine& engine) {
    auto& registry = engine.Get<engine::TypeRegistry>();
    MyFOVR::Register(registry);
    LookAtPlayer::Register(registry);
    PlayerCtrl::Register(registry);
    YuYouCtrl::Register(registry);
    JingChaController::Register(registry);
    UIZhaoYuYou::Register(registry);
    ZhaoYuYouManager::Register(registry);
    registry.Register<ZhaoYuYouCtrl>().Inherits<UIListener>(registry);
  };
  kind.checkLevel = [](engine::Engine& e, const engine::Template& tpl) { return CheckMoneyLevel(e, tpl.file, tpl); };
  // Each call makes a new bot, so no finger position or count carries over from an earlier one.
  kind.bot = [] { return std::make_unique<MoneyBot>(); };
  kind.actors = MoneyActors;
  return kind;
}
