/*
 * Describes the cup shuffle to the game as one MiniGameKind: level type, names, screen, component
 * registration, bot and actors.
 */
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/cups/actors.h"
#include "game/minigames/cups/cups_bot.h"
#include "game/minigames/cups/huan_wei_zhi_cha.h"
#include "game/minigames/cups/huan_wei_zhi_clicker.h"
#include "game/minigames/cups/huan_wei_zhi_manager.h"
#include "game/minigames/cups/ui_huan_wei_zhi.h"

LOCKUP_MINIGAME_KIND(cups) {
  using namespace lockup;
  MiniGameKind kind;
  // Rows of the level table with type 4 are cup levels, so this number must match the data.
  kind.type = 4;
  kind.name = "cups";
  kind.prefix = "HuanWeiZhi";
  kind.manager = std::string(HuanWeiZhiManager::kTypeName);
  kind.hint = "Choose the cup with money!";
  kind.screen = "MiniGames/Cups/UIHuanWeiZhi";
  // Level templates name these components by type, so each has to be registered here.
  kind.install = [](engine::Engine& engine) {
    auto& registry = engine.Get<engine::TypeRegistry>();
    HuanWeiZhiCha::Register(registry);
    HuanWeiZhiClicker::Register(registry);
    UIHuanWeiZhi::Register(registry);
    HuanWeiZhiManager::Register(registry);
  };
  kind.bot = [] { return std::make_unique<CupsBot>(); };
  kind.actors = CupsActors;
  return kind;
}
