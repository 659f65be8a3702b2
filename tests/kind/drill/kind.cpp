/*
 * Describes the drill to the game as one descriptor: plain values for its type number, texts and
 * screen, one function that hands the engine's type registry to the manager, and one that makes a
 * bot.
 */
#include "drill/drill_manager.h"
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/ui/testing.h"
#include "game/flow/mini_game_kind.h"

namespace {
// Rings the bell through the pointer while the drill's screen shows.
struct DrillBot : lockup::AutoplayBot {
  void Update(engine::Engine& engine) override {
    lockup::DrillManager* m = lockup::DrillManager::Instance();
    if (!m || m->GameOver()) return;
    // Each update queues at most one tap, and none without a tap point.
    if (auto at = engine::TapPointOf(engine, "Canvas/Drill/Bell")) engine::QueueTap(engine, *at);
  }
};
}  // namespace

LOCKUP_MINIGAME_KIND(drill) {
  using namespace lockup;
  MiniGameKind kind;
  kind.type = 42;
  kind.name = "drill";
  kind.prefix = "Drill";
  kind.manager = "DrillManager";
  kind.hint = "Ring the bell!";
  kind.screen = "MiniGames/Drill/UIDrill";
  kind.install = [](engine::Engine& engine) { DrillManager::Register(engine.Get<engine::TypeRegistry>()); };
  kind.bot = [] { return std::make_unique<DrillBot>(); };
  return kind;
}
