/*
 * Describes the dialogue minigame to the rest of the game as one MiniGameKind: its type number,
 * names, hint and screen, and the hooks that install its components, make its autoplay bot and
 * supply its actors. `install` registers the component types whose fields the level and screen
 * assets fill in.
 */
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/dialogue/actors.h"
#include "game/minigames/dialogue/dialogue_bot.h"
#include "game/minigames/dialogue/dui_hua.h"
#include "game/minigames/dialogue/dui_hua_cha.h"
#include "game/minigames/dialogue/dui_hua_manager.h"
#include "game/minigames/dialogue/shen_xun_guan.h"
#include "game/minigames/dialogue/ui_dui_hua.h"

LOCKUP_MINIGAME_KIND(dialogue) {
  using namespace lockup;
  MiniGameKind kind;
  // The number that MiniGameKinds::MakeBot takes to find this kind's bot.
  kind.type = 2;
  kind.name = "dialogue";
  kind.prefix = "DuiHua";
  kind.manager = std::string(DuiHuaManager::kTypeName);
  kind.hint = "Deal with the police correctly.";
  kind.screen = "MiniGames/Dialogue/UIDuiHua";
  kind.install = [](engine::Engine& engine) {
    auto& registry = engine.Get<engine::TypeRegistry>();
    DuiHua::Register(registry);
    ShenXunGuan::Register(registry);
    DuiHuaCha::Register(registry);
    UIDuiHua::Register(registry);
    DuiHuaManager::Register(registry);
  };
  kind.bot = [] { return std::make_unique<DialogueBot>(); };
  kind.actors = DialogueActors;
  return kind;
}
