/*
 * Describes the darts game as a MiniGameKind: its names, its screen and manager, and the callbacks
 * that register its components, make its bot and report what is drawn.
 */
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/darts/actors.h"
#include "game/minigames/darts/darts_bot.h"
#include "game/minigames/darts/fei_biao.h"
#include "game/minigames/darts/fei_biao_pan.h"
#include "game/minigames/darts/fei_biao_shou.h"
#include "game/minigames/darts/reng_fei_biao_ctrl.h"
#include "game/minigames/darts/reng_fei_biao_manager.h"
#include "game/minigames/darts/ui_reng_fei_biao.h"

LOCKUP_MINIGAME_KIND(darts) {
  using namespace lockup;
  MiniGameKind kind;
  kind.type = 8;
  kind.name = "darts";
  kind.prefix = "RengFeiBiao";
  kind.manager = std::string(RengFeiBiaoManager::kTypeName);
  kind.hint = "Reach the given score.";
  kind.screen = "MiniGames/Darts/UIRengFeiBiao";
  kind.install = [](engine::Engine& engine) {
    auto& registry = engine.Get<engine::TypeRegistry>();
    FeiBiaoPan::Register(registry);
    FeiBiaoShou::Register(registry);
    FeiBiao::Register(registry);
    UIRengFeiBiao::Register(registry);
    RengFeiBiaoManager::Register(registry);
    // The touch area adds no fields of its own, so it needs only its name and its base here.
    registry.Register<RengFeiBiaoCtrl>().Inherits<UIListener>(registry);
  };
  // Each call makes a new bot, so throw counts and timings do not carry over from an earlier one.
  kind.bot = [] { return std::make_unique<DartsBot>(); };
  kind.actors = DartsActors;
  return kind;
}
