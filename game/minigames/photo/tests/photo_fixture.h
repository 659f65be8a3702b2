#pragma once
// The posture photo on the game's main scene, played through the harness with swipes on the touch
// area and taps on the shutter.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/testing.h"
#include "game/minigames/photo/pai_zhao_cha.h"
#include "game/minigames/photo/pai_zhao_manager.h"
#include "game/minigames/photo/photo_bot.h"
#include "game/minigames/photo/ui_pai_zhao.h"
#include "game/minigames/tests/kind_fixture.h"
#include "game/screens/ui_manager.h"

namespace lockup::testing {

inline const char* const kPhotoScreen = "Canvas/PaiZhao";
inline const char* const kShutter = "Canvas/PaiZhao/Shutter";

struct Studio : KindFixture {
  explicit Studio(int level, uint64_t seed = 1, const std::function<void(engine::Prefs&)>& prefs = {})
      : KindFixture(level, prefs, seed) {}

  PaiZhaoManager& m() { return *PaiZhaoManager::Instance(); }
  UIPaiZhao& page() {
    return *dynamic_cast<UIPaiZhao*>(UIManager::Instance()->GameScreen(7));
  }
  void StartPlaying() { KindFixture::StartPlaying(kPhotoScreen); }
  // A swipe across the middle of the screen: dx pixels, over 8 frames.
  void Swipe(float dx) {
    auto mid = engine::ScreenCenterOf(h.engine(), "Canvas/PaiZhao/Touch");
    ASSERT_TRUE(mid);
    engine::testing::Drag(h.engine(), *mid - engine::Vec2(dx / 2, 0), *mid + engine::Vec2(dx / 2, 0), 8);
    h.Advance(0.3);  // the turn shows
  }
  void SwipeLeft() { Swipe(-200); }
  void SwipeRight() { Swipe(200); }
  void Shoot() { ASSERT_TRUE(engine::testing::ClickWidget(h.engine(), kShutter)) << "the shutter can be pressed"; }
  // Shoots, and waits out the second the camera needs before the next photo.
  void ShootAndWait() {
    Shoot();
    h.Advance(PaiZhaoManager::kLockTime + 0.05);
  }
  // Turns from the current posture to `to`, one swipe a step.
  void TurnTo(int to) {
    while (m().curDir > to) SwipeLeft();
    while (m().curDir < to) SwipeRight();
  }
  std::vector<std::string> Marks() {
    std::vector<std::string> out;
    for (auto& g : page().gous) out.push_back(!g->object().activeSelf() ? "-" : g->sprite.name() == "photo_icon_correct" ? "right" : "wrong");
    return out;
  }
};

inline std::vector<std::pair<int, int>> PhotoLevels() {
  std::vector<std::pair<int, int>> out;
  for (const Level& l : LevelRows())
    if (l.type == 7) out.push_back({l.id, l.typeid_});
  return out;
}

}  // namespace lockup::testing
