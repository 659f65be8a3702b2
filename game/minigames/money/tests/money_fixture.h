#pragma once
// The money throw on the game's main scene and default content, played through the harness
// with the pointer: the play button, presses, drags and releases on the screen's touch area,
// the result screen's buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "engine/ui/testing.h"
#include "game/minigames/money/jing_cha_controller.h"
#include "game/minigames/money/player_ctrl.h"
#include "game/minigames/money/ui_zhao_yu_you.h"
#include "game/minigames/money/yu_you_ctrl.h"
#include "game/minigames/money/zhao_yu_you_manager.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/tests/kind_fixture.h"
#include <glm/geometric.hpp>

namespace lockup::testing {

using engine::testing::Harness;

inline const char* const kScreen = "Canvas/ZhaoYuYou";

// The level numbers of the level table that are money throws, in table order.
inline std::vector<int> MoneyLevels(const char* table = "Level") { return LevelsOfType(12, table); }

struct Throw : KindFixture {
  explicit Throw(int level) : KindFixture(level) {}

  ZhaoYuYouManager& m() { return *ZhaoYuYouManager::Instance(); }
  UIZhaoYuYou& page() { return *m().uiZhaoYuYou; }
  PlayerCtrl& player() { return *m().player; }
  JingChaController& officer(size_t i = 0) { return *m().jingChas[i]; }
  YuYouCtrl& inmate(size_t i) { return *m().yuYous[i]; }

  void StartPlaying() { KindFixture::StartPlaying(kScreen); }

  // The finger: down at a screen point, moved, released (each applied at the next frame).
  void Down(engine::Vec2 at) {
    finger = at;
    h.engine().Get<engine::Input>().Push({engine::PointerPhase::Down, 0, at});
    h.Step();
  }
  void Move(engine::Vec2 to) {
    finger = to;
    h.engine().Get<engine::Input>().Push({engine::PointerPhase::Move, 0, to});
    h.Step();
  }
  void Up() {
    h.engine().Get<engine::Input>().Push({engine::PointerPhase::Up, 0, finger});
    h.Step();
  }
  // Where the finger goes for the reticle to sit on the inmate.
  engine::Vec2 FingerFor(YuYouCtrl& y) {
    const engine::Vec2 target(player().mCam->WorldToScreenPoint(y.Center()));
    return target - (engine::Vec2(page().AimScreenPos()) - finger);
  }
  // Presses and moves the finger until the reticle covers the inmate.
  void AimAt(YuYouCtrl& y) {
    const engine::Vec2 screen(player().mCam->WorldToScreenPoint(y.Center()));
    Down(screen - engine::Vec2(0, 200));
    for (int i = 0; i < 3; ++i) Move(FingerFor(y));
  }
  // Keeps the reticle on the inmate for that long (the view moves as it leans out).
  void Hold(YuYouCtrl& y, double seconds) {
    const double end = h.time() + seconds;
    while (h.time() < end) Move(FingerFor(y));
  }
  // Stops every officer from looking for a while (their schedules are the level's).
  void Distract() {
    for (auto& j : m().jingChas) j->timer = -1000;
  }

  engine::Vec2 finger{0, 0};
};

}  // namespace lockup::testing
