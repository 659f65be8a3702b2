/*
 * Describes the line-matching game as one MiniGameKind: its names and hint, its screen, the types
 * to register, and the functions that supply its bot and its actors.
 */
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/lines/actors.h"
#include "game/minigames/lines/lian_xian_ctrl.h"
#include "game/minigames/lines/lian_xian_line.h"
#include "game/minigames/lines/lian_xian_manager.h"
#include "game/minigames/lines/lines_bot.h"
#include "game/minigames/lines/ui_lian_xian.h"

LOCKUP_MINIGAME_KIND(lines) {
  using namespace lockup;
  MiniGameKind kind;
  kind.type = 6;
  kind.name = "lines";
  kind.prefix = "LianXian";
  kind.manager = std::string(LianXianManager::kTypeName);
  kind.hint = "Connect related things with lines!";
  kind.screen = "MiniGames/Lines/UILianXian";
  // Building the kind registers nothing; the types reach the registry when this function is called
  // with an engine.
  kind.install = [](engine::Engine& engine) {
    auto& registry = engine.Get<engine::TypeRegistry>();
    LianXianLine::Register(registry);
    UILianXian::Register(registry);
    LianXianManager::Register(registry);
    // Registered in place, taking over what UIListener has and adding no fields.
    registry.Register<LianXianCtrl>().Inherits<UIListener>(registry);
  };
  kind.bot = [] { return std::make_unique<LinesBot>(); };
  kind.actors = LinesActors;
  return kind;
}
