/*
 * Describes the duel to the mini game flow as one record: its names and hint, plus functions to
 * register the component types, check a level asset, make the autoplay bot and supply the actors.
 * No duel logic runs here; the registered components hold it.
 */
#include <nlohmann/json.hpp>

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/engine.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/duel/actors.h"
#include "game/minigames/duel/attacker.h"
#include "game/minigames/duel/defender.h"
#include "game/minigames/duel/duel_bot.h"
#include "game/minigames/duel/duel_rules.h"
#include "game/minigames/duel/duo_zi_dan_aim_line.h"
#include "game/minigames/duel/duo_zi_dan_ctrl.h"
#include "game/minigames/duel/duo_zi_dan_manager.h"
#include "game/minigames/duel/end_point_match.h"
#include "game/minigames/duel/ui_duo_zi_dan.h"
#include "game/minigames/duel/weapon.h"

LOCKUP_MINIGAME_KIND(duel) {
  using namespace lockup;
  MiniGameKind kind;
  // Duel rows in the level table carry this number and the bot is asked for by it, so it must
  // match the table.
  kind.type = 3;
  kind.name = "duel";
  kind.prefix = "DuoZiDan";
  kind.manager = std::string(DuoZiDanManager::kTypeName);
  kind.hint = "Dodge the attack and fight back.";
  kind.screen = "MiniGames/Duel/UIDuoZiDan";
  kind.install = [](engine::Engine& engine) {
    auto& registry = engine.Get<engine::TypeRegistry>();
    DuoZiDanAimLine::Register(registry);
    Weapon::Register(registry);
    EndPointMatch::Register(registry);
    Attacker::Register(registry);
    Defender::Register(registry);
    UIDuoZiDan::Register(registry);
    DuoZiDanManager::Register(registry);
    // This type has no Register of its own, so it is registered here on top of UIListener.
    registry.Register<DuoZiDanCtrl>().Inherits<UIListener>(registry);
    AddDuelRules(engine);
  };
  kind.checkLevel = [](engine::Engine& e, const engine::Template& tpl) {
    return CheckDuelLevelAsset(e.Get<engine::Resources>(), tpl);
  };
  kind.bot = [] { return std::make_unique<DuelBot>(); };
  kind.actors = DuelActors;
  return kind;
}
