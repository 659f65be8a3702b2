/*
 * Brings up one named screen once the main page is open. Update runs on step_: 0 waits for the
 * main page, 1 means a level was started, and -1 means done. Plain pages are shown directly, while
 * the level screens press play first and then end the level through Global or leave it to a bot.
 */
#include "game/dev/review.h"

#include <array>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "game/flow/global.h"
#include "game/flow/mini_game_kind.h"
#include "game/screens/ui_final.h"
#include "game/screens/ui_loading.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"

namespace lockup {

namespace {
// A new page name also needs a branch in Update, because a name without one is taken as a level to
// play.
constexpr std::array<const char*, 13> kScreens{"main", "game",     "play",     "win",      "loss",       "second", "settings",
                                               "rate", "quit",     "progress", "keychest", "luckychest", "store"};
}

bool ScreenReview::Known(const std::string& screen) {
  for (const char* s : kScreens)
    if (screen == s) return true;
  return false;
}

void ScreenReview::Start(engine::Engine& engine, const std::string& screen) {
  auto* review = engine.scene().CreateObject("ScreenReview").AddComponent<ScreenReview>();
  review->screen = screen;
}

void ScreenReview::Update() {
  UIManager* ui = UIManager::Instance();
  if (!ui || step_ < 0) return;
  if (step_ == 0) {
    if (!ui->uiMain || !ui->uiMain->isOpen()) return;
    step_ = 1;
    // A missing page still ends the work, so it is not tried again each frame.
    auto show = [&](auto& page) {
      if (page) page->Show();
      step_ = -1;
    };
    if (screen == "main") step_ = -1;
    else if (screen == "settings") show(ui->uiSettings);
    else if (screen == "rate") show(ui->uiRate);
    else if (screen == "quit") show(ui->uiExit);
    else if (screen == "progress") show(ui->uiProgress);
    else if (screen == "keychest") show(ui->uiBestReward);
    else if (screen == "luckychest") show(ui->uiReward);
    else if (screen == "store") show(ui->uiStore);
    else if (auto* main = dynamic_cast<UIMain*>(ui->uiMain.get())) {
      main->OnBtnPlayClick();
      playedAt_ = engine().clock().time();
    }
    return;
  }
  // A level played by its kind's bot, through the pointer, up to its end.
  if (screen == "play") {
    // The bot is chosen by the loaded level's type and moves only while the game page is open.
    if (!bot_)
      if (Global* g = Global::Instance()) bot_ = MiniGameKinds::MakeBot(g->CurLevel.type);
    if (bot_ && ui->uiGame && ui->uiGame->isOpen()) bot_->Update(engine());
    return;
  }
  // A level in play: end it after a moment the way its mini-game would.
  if (engine().clock().time() - playedAt_ < 1.5) return;
  // With play pressed at 10.0 the end comes at the first frame from 11.5 on; "game" matches no
  // branch and the level plays on.
  if (screen == "win") Global::NextLevel();
  else if (screen == "loss") Global::Restart();
  else if (screen == "second") Global::SecondChance();
  step_ = -1;
}

}  // namespace lockup
