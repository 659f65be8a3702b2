#pragma once
// Darts on the game's main scene and content, played through the harness with taps on the
// screen's touch area. The aim point can be held still at a chosen spot of the board.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/minigames/darts/fei_biao_pan.h"
#include "game/minigames/darts/fei_biao_shou.h"
#include "game/minigames/darts/reng_fei_biao_manager.h"
#include "game/minigames/darts/ui_reng_fei_biao.h"
#include "game/minigames/tests/kind_fixture.h"
#include "game/screens/ui_manager.h"

namespace lockup::testing {

inline const char* const kDarts = "Canvas/RengFeiBiao";
inline const char* const kDartsTouch = "Canvas/RengFeiBiao/Touch";

struct Darts : KindFixture {
  explicit Darts(const std::string& asset, uint64_t seed = 1, int skin = 0)
      : KindFixture(
            LevelOf(asset),
            Wearing(skin),
            seed) {}

  RengFeiBiaoManager& m() { return *RengFeiBiaoManager::Instance(); }
  FeiBiaoPan& board() { return *m().feiBiaoPan; }
  UIRengFeiBiao& page() { return *dynamic_cast<UIRengFeiBiao*>(UIManager::Instance()->uiRengFeiBiao.get()); }
  void StartPlaying() { KindFixture::StartPlaying(kDarts); }

  // Stops the aim point's wandering and puts it at distance r from the centre, theta degrees
  // round from the top (clockwise as the player sees the board).
  void HoldAim(float r, float theta) {
    board().anim->SetEnabled(false);
    board().animTime = 1e9;
    const float a = glm::radians(theta);
    const engine::Transform& c = board().center->transform();
    board().anim->transform().SetPosition(c.TransformPoint({-r * std::sin(a), r * std::cos(a), 0}));
  }
  // Waits for the hand to be ready and taps the screen.
  void ThrowAt(float r, float theta) {
    ASSERT_TRUE(h.RunUntil([&] { return m().feiBiaoShou->CanShoot(); }, 3)) << "the hand never got ready";
    HoldAim(r, theta);
    ASSERT_TRUE(h.Press(kDartsTouch));
  }
  std::string Score() { return page().curScore->text; }
  // The icons shown, "1" for a dart still to throw, "0" for a thrown one.
  std::string Icons() {
    std::string out;
    for (auto& icon : page().feiBiaos)
      if (icon && icon->object().activeSelf()) out += icon->sprite.name() == "darts_1" ? "1" : "0";
    return out;
  }
};

}  // namespace lockup::testing
