#pragma once
// The police search on the game's main scene and default content, played through the harness
// with the pointer: the play button, presses, drags and releases on the screen's touch area.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/police/jing_cha_ctrl.h"
#include "game/minigames/police/police_bot.h"
#include "game/minigames/police/shou_ctrl.h"
#include "game/minigames/police/ui_zhao_jing_cha.h"
#include "game/minigames/police/zhao_jing_cha_manager.h"
#include "game/minigames/tests/kind_fixture.h"

namespace lockup::testing {

inline const char* const kPoliceScreen = "Canvas/ZhaoJingCha";

struct Search : KindFixture {
  explicit Search(const std::string& asset, uint64_t seed = 1, const std::function<void(engine::Prefs&)>& prefs = {})
      : KindFixture(LevelOf(asset), prefs, seed) {}

  ZhaoJingChaManager& m() { return *ZhaoJingChaManager::Instance(); }
  UIZhaoJingCha& page() { return *m().Page(); }
  ShouCtrl& shou() { return *m().shou; }
  JingChaCtrl& officer(size_t i = 0) { return *m().jingChas[i]; }

  void StartPlaying() { KindFixture::StartPlaying(kPoliceScreen); }

  engine::Vec2 Centre() {
    const engine::Screen& s = h.engine().Get<engine::Screen>();
    return {float(s.width) * 0.5f, float(s.height) * 0.4f};
  }
  void Down() {
    finger = Centre();
    h.engine().Get<engine::Input>().Push({engine::PointerPhase::Down, 0, finger});
    h.Step();
  }
  void Up() {
    h.engine().Get<engine::Input>().Push({engine::PointerPhase::Up, 0, finger});
    h.Step();
  }
  void Drag(engine::Vec2 by) {
    finger += by;
    h.engine().Get<engine::Input>().Push({engine::PointerPhase::Move, 0, finger});
    h.Step();
  }
  // The drag of this frame that keeps the officer under the reticle, as the bot drags.
  void Track(JingChaCtrl& j) {
    const engine::Vec2 off = engine::Vec2(shou().cam->WorldToScreenPoint(j.Center())) - Mid();
    const engine::Vec2 step =
        PoliceBot::DragToward(off, lastOff, float(h.engine().clock().deltaTime()), 720.0f / Mid().x / 2);
    lastOff = off;
    if (glm::length(step) < 1) return;
    finger += step;
    h.engine().Get<engine::Input>().Push({engine::PointerPhase::Move, 0, finger});
  }
  // Presses, waits out the reach, and drags until the officer sits under the reticle.
  bool LookAt(JingChaCtrl& j, double timeout = 5) {
    if (!shou().isShen) Down();
    if (!h.RunUntil([&] { return shou().IsAim(); }, 2)) return false;
    lastOff = engine::Vec2(shou().cam->WorldToScreenPoint(j.Center())) - Mid();
    return h.RunUntil(
        [&] {
          Track(j);
          return m().IsInView(j);
        },
        timeout);
  }
  engine::Vec2 Mid() {
    const engine::Screen& s = h.engine().Get<engine::Screen>();
    return {float(s.width / 2), float(s.height / 2)};
  }
  // Keeps the officer under the reticle for that long.
  void Watch(JingChaCtrl& j, double seconds) {
    const double end = h.time() + seconds;
    while (h.time() < end) {
      Track(j);
      h.Step();
    }
  }
  // Waits until no cone is drawn and every officer has ended his look.
  bool UntilCalm(double timeout = 6) {
    return h.RunUntil(
        [&] {
          for (auto& j : m().jingChas)
            if (j->startWatch || j->ConeShown()) return false;
          return true;
        },
        timeout);
  }
  bool BotPlaysTo(const char* result, double timeout = 240) {
    std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(13);
    return bot && PlayWithBot(*bot, timeout, result);
  }

  engine::Vec2 finger{0, 0};
  engine::Vec2 lastOff{0, 0};
};

}  // namespace lockup::testing
