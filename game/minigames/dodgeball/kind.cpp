/*
 * Describes dodgeball to the rest of the game as one MiniGameKind: its type number, manager,
 * screen, hint and autoplay bot. The install step registers the component types and the level
 * check with an engine.
 */
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/dodgeball/actors.h"
#include "game/minigames/dodgeball/ai_runner.h"
#include "game/minigames/dodgeball/dodgeball_bot.h"
#include "game/minigames/dodgeball/level_rules.h"
#include "game/minigames/dodgeball/runner.h"
#include "game/minigames/dodgeball/spin_bottle.h"
#include "game/minigames/dodgeball/ui_za_lan_qiu.h"
#include "game/minigames/dodgeball/za_ren_aim_line.h"
#include "game/minigames/dodgeball/za_ren_cam_ctrl.h"
#include "game/minigames/dodgeball/za_ren_ctrl.h"
#include "game/minigames/dodgeball/za_ren_manager.h"

LOCKUP_MINIGAME_KIND(dodgeball) {
  using namespace lockup;
  MiniGameKind kind;
  kind.type = 11;
  kind.name = "dodgeball";
  kind.prefix = "ZaLanQiu";
  kind.manager = std::string(ZaRenManager::kTypeName);
  kind.hint = "Play dodgeball with others!";
  kind.screen = "MiniGames/Dodgeball/UIZaLanQiu";
  // Works on the engine passed in and captures nothing, so it can be run for each engine
  // separately.
  kind.install = [](engine::Engine& engine) {
    auto& registry = engine.Get<engine::TypeRegistry>();
    SpinBottle::Register(registry);
    ZaRenCamCtrl::Register(registry);
    ZaRenAimLine::Register(registry);
    Runner::Register(registry);
    AIRunner::Register(registry);
    UIZaLanQiu::Register(registry);
    ZaRenManager::Register(registry);
    // ZaRenCtrl is registered inline, with its base class but no fields or methods of its own.
    registry.Register<ZaRenCtrl>().Inherits<UIListener>(registry);
    AddZaRenLevelRule(engine);
  };
  // Each call makes a new bot, so throw counts and planned presses do not carry over.
  kind.bot = [] { return std::make_unique<DodgeballBot>(); };
  kind.actors = DodgeballActors;
  return kind;
}
