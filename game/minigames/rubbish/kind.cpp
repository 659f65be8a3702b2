/*
 * Describes the rubbish mini-game to the game flow as one MiniGameKind value: its number and
 * names, the screen and manager it runs with, how its component types enter the engine's registry,
 * and how its autoplay bot is made.
 */
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/rubbish/actors.h"
#include "game/minigames/rubbish/aim_line.h"
#include "game/minigames/rubbish/aim_line_ctrl.h"
#include "game/minigames/rubbish/la_ji_tong.h"
#include "game/minigames/rubbish/reng_ping_zi_manager.h"
#include "game/minigames/rubbish/rubbish_bot.h"
#include "game/minigames/rubbish/ui_reng_zhi_tuan.h"

LOCKUP_MINIGAME_KIND(rubbish) {
  using namespace lockup;
  MiniGameKind kind;
  kind.type = 9;
  kind.name = "rubbish";
  kind.prefix = "RengZhiTuan";
  kind.manager = std::string(RengPingZiManager::kTypeName);
  kind.hint = "Throw rubbish in the bin.";
  kind.screen = "MiniGames/Rubbish/UIRengZhiTuan";
  kind.install = [](engine::Engine& engine) {
    auto& registry = engine.Get<engine::TypeRegistry>();
    AimLine::Register(registry);
    LaJiTong::Register(registry);
    UIRengZhiTuan::Register(registry);
    RengPingZiManager::Register(registry);
    AimLineCtrl::Register(registry);
  };
  // Each call makes a fresh bot, so the aim offset learnt in one game never carries into another.
  kind.bot = [] { return std::make_unique<RubbishBot>(); };
  kind.actors = RubbishActors;
  return kind;
}
