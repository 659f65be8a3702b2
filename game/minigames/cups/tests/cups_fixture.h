#pragma once
// The cup shuffle on the game's main scene, played through the harness with taps on the cups.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/ui/testing.h"
#include "game/minigames/cups/cups_bot.h"
#include "game/minigames/cups/huan_wei_zhi_manager.h"
#include "game/minigames/cups/ui_huan_wei_zhi.h"
#include "game/minigames/tests/kind_fixture.h"

namespace lockup::testing {

inline const char* const kCupsScreen = "Canvas/HuanWeiZhi";

struct Shuffle : KindFixture {
  explicit Shuffle(int level, uint64_t seed = 1) : KindFixture(level, {}, seed) {}

  HuanWeiZhiManager& m() { return *HuanWeiZhiManager::Instance(); }
  engine::SceneObject& cup(int i) { return *m().cups[size_t(i)]; }
  engine::Vec3 At(int i) { return cup(i).transform().position(); }
  void StartPlaying() {
    KindFixture::StartPlaying(kCupsScreen);
    started = h.time();
  }
  // Where cup i is drawn.
  engine::Vec2 Point(int i) {
    auto p = CupsBot::CupOnScreen(m(), i);
    EXPECT_TRUE(p) << "cup " << i << " is on screen";
    return p ? *p : engine::Vec2(0);
  }
  void TapAt(engine::Vec2 p) { engine::testing::Click(h.engine(), p); }
  void TapCup(int i) { TapAt(Point(i)); }
  // Until the shuffle has ended and the player may choose.
  void UntilChoosing() { ASSERT_TRUE(h.RunUntil([&] { return m().canOpen; }, 20)) << "the shuffle never ended"; }
  int WrongCup() { return (m().index + 1) % 3; }

  double started = 0;
};

// The level numbers of the cup levels, with their variant.
inline std::vector<std::pair<int, int>> CupLevels() {
  std::vector<std::pair<int, int>> out;
  for (const Level& l : LevelRows())
    if (l.type == 4) out.push_back({l.id, l.typeid_});
  return out;
}

}  // namespace lockup::testing
