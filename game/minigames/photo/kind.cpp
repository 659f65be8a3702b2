/*
 * Describes the photo minigame to the shared minigame code: how to find it, what to register for
 * it, and which bot and actor list belong to it.
 */
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/photo/actors.h"
#include "game/minigames/photo/pai_zhao_cha.h"
#include "game/minigames/photo/pai_zhao_ctrl.h"
#include "game/minigames/photo/pai_zhao_manager.h"
#include "game/minigames/photo/photo_bot.h"
#include "game/minigames/photo/ui_pai_zhao.h"

LOCKUP_MINIGAME_KIND(photo) {
  using namespace lockup;
  MiniGameKind kind;
  kind.type = 7;
  kind.name = "photo";
  kind.prefix = "PaiZhao";
  // PaiZhaoManager::Page() and the bot look this kind up by the same type name, then use its type
  // to ask for the screen.
  kind.manager = std::string(PaiZhaoManager::kTypeName);
  kind.hint = "Take pictures with correct posture.";
  kind.screen = "MiniGames/Photo/UIPaiZhao";
  kind.install = [](engine::Engine& engine) {
    auto& registry = engine.Get<engine::TypeRegistry>();
    PaiZhaoCha::Register(registry);
    UIPaiZhao::Register(registry);
    PaiZhaoManager::Register(registry);
    // PaiZhaoCtrl has no Register() of its own, so it is registered here with UIListener as its
    // base.
    registry.Register<PaiZhaoCtrl>().Inherits<UIListener>(registry);
  };
  kind.bot = [] { return std::make_unique<PhotoBot>(); };
  kind.actors = PhotoActors;
  return kind;
}
