#include "game/minigames/mini_game.h"

#include "engine/core/log.h"
#include "game/flow/mini_game_kind.h"
#include "game/screens/ui_manager.h"
#include "game/services/quality.h"

namespace lockup::minigame {

UIBase* ScreenOf(const engine::Component& manager) {
  const MiniGameKind* kind = MiniGameKinds::FindByManager(manager.TypeName());
  UIManager* ui = UIManager::Instance();
  UIBase* screen = kind && ui ? ui->GameScreen(kind->type) : nullptr;
  if (!screen)
    engine::log::Error(manager.TypeName(), ": the screen registry holds no screen for its kind",
                       kind ? " (ui" + kind->prefix + ")" : std::string(" (no kind names this manager)"));
  return screen;
}

void ShowScreen(UIBase* screen) {
  if (!screen) return;
  if (UIManager* ui = UIManager::Instance()) ui->SetCurGamePage(screen);
  screen->Show();
}

void SetShadowDistance(float distance) { Quality::SetShadowDistance(distance); }

}  // namespace lockup::minigame
