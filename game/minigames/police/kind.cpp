/*
 * Describes the police search to the shared mini-game flow: one record ties the type number and
 * level prefix to the manager, the screen, the level check, the bot and the actors on view. The
 * install hook adds the component types to the engine's registry, which is how templates can name
 * them.
 */
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/police/actors.h"
#include "game/minigames/police/jing_cha_ctrl.h"
#include "game/minigames/police/police_bot.h"
#include "game/minigames/police/police_rules.h"
#include "game/minigames/police/shou_ctrl.h"
#include "game/minigames/police/shou_skin.h"
#include "game/minigames/police/ui_zhao_jing_cha.h"
#include "game/minigames/police/zhao_jing_cha_ctrl.h"
#include "game/minigames/police/zhao_jing_cha_manager.h"

LOCKUP_MINIGAME_KIND(police) {
  using namespace lockup;
  MiniGameKind kind;
  kind.type = kPoliceType;
  kind.name = "police";
  kind.prefix = "ZhaoJingCha";
  kind.manager = std::string(ZhaoJingChaManager::kTypeName);
  kind.hint = "Spot every police officer!";
  kind.screen = "MiniGames/Police/UIZhaoJingCha";
  kind.install = [](engine::Engine& engine) {
    auto& registry = engine.Get<engine::TypeRegistry>();
    JingChaCtrl::Register(registry);
    ShouCtrl::Register(registry);
    ShouSkin::Register(registry);
    UIZhaoJingCha::Register(registry);
    ZhaoJingChaManager::Register(registry);
    // This type is registered in place rather than through a Register of its own, with UIListener
    // named as its base.
    registry.Register<ZhaoJingChaCtrl>().Inherits<UIListener>(registry);
  };
  kind.checkLevel = CheckBuiltLevel(CheckPoliceLevel);
  kind.bot = [] { return std::make_unique<PoliceBot>(); };
  kind.actors = PoliceActors;
  return kind;
}
