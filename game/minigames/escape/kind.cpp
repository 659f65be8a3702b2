/*
 * Describes the escape to the mini-game flow by filling in one MiniGameKind: its type number and
 * names, and callbacks that register its components, check a level, make the autoplay bot and list
 * its actors.
 */
#include <nlohmann/json.hpp>

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/engine.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/escape/actors.h"
#include "game/minigames/escape/escape_bot.h"
#include "game/minigames/escape/escape_content_rules.h"
#include "game/minigames/escape/light_ctrl.h"
#include "game/minigames/escape/light_effect.h"
#include "game/minigames/escape/ui_yue_yu.h"
#include "game/minigames/escape/yu_jing.h"
#include "game/minigames/escape/yue_yu_cam_ctrl.h"
#include "game/minigames/escape/yue_yu_ctrl.h"
#include "game/minigames/escape/yue_yu_manager.h"
#include "game/minigames/escape/yue_yu_player.h"
#include "game/minigames/escape/yue_yu_view_cone.h"

LOCKUP_MINIGAME_KIND(escape) {
  using namespace lockup;
  MiniGameKind kind;
  // The level table's type number for escapes, also the one passed to MakeBot; changing it here
  // alone would cut existing level rows off from this kind.
  kind.type = 10;
  kind.name = "escape";
  kind.prefix = "YueYu";
  kind.manager = std::string(YueYuManager::kTypeName);
  kind.hint = "Follow the police and escape!";
  kind.screen = "MiniGames/Escape/UIYueYu";
  kind.install = [](engine::Engine& engine) {
    auto& registry = engine.Get<engine::TypeRegistry>();
    YueYuPlayer::Register(registry);
    YuJing::Register(registry);
    YueYuCamCtrl::Register(registry);
    UIYueYu::Register(registry);
    LightCtrl::Register(registry);
    LightEffect::Register(registry);
    YueYuViewCone::Register(registry);
    YueYuManager::Register(registry);
    // YueYuCtrl is registered here directly, naming UIListener as its base.
    registry.Register<YueYuCtrl>().Inherits<UIListener>(registry);
  };
  // Dereferences tpl.root, so the template must already hold its JSON. Just the file name and that
  // JSON are passed on; the overload builds a fresh template from them.
  kind.checkLevel = [](engine::Engine& e, const engine::Template& tpl) { return CheckEscapeLevel(e, tpl.file, *tpl.root); };
  kind.bot = [] { return std::make_unique<EscapeBot>(); };
  kind.actors = EscapeActors;
  return kind;
}
