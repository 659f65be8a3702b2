#pragma once
// Duels on the game's main scene and default content, played through the harness with pointer
// input: the play button, drags and taps on the duel's touch area, the result screen's buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/input.h"
#include "engine/ui/image.h"
#include "engine/ui/testing.h"
#include "game/minigames/duel/attacker.h"
#include "game/minigames/duel/defender.h"
#include "game/minigames/duel/duel_bot.h"
#include "game/minigames/duel/duo_zi_dan_manager.h"
#include "game/minigames/duel/ui_duo_zi_dan.h"
#include "game/minigames/duel/weapon.h"
#include "game/minigames/tests/kind_fixture.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"

namespace lockup::testing {

inline const char* const kScreen = "Canvas/DuoZiDan";

// The level numbers of the table's duels, and their variants, in table order.
struct DuelLevel {
  int id, typeid_;
};
inline std::vector<DuelLevel> DuelLevels(const char* table = "Level") {
  std::vector<DuelLevel> out;
  for (const Level& l : LevelRows(table))
    if (l.type == 3) out.push_back({l.id, l.typeid_});
  return out;
}
// The first level number of the table that plays the variant; 0 when none does.
inline int LevelOf(int typeId) { return LevelOf("Level_3_" + std::to_string(typeId)); }

struct Duel : KindFixture {
  explicit Duel(int level, uint64_t seed = 1) : KindFixture(level, {}, seed) {}

  DuoZiDanManager& m() { return *DuoZiDanManager::Instance(); }
  UIDuoZiDan& page() { return *DuoZiDanManager::Instance()->Page(); }
  Defender& defender() { return *m().defender; }
  Attacker& attacker(size_t i = 0) { return *m().curAttackers.at(i); }

  void StartPlaying() { KindFixture::StartPlaying(kScreen); }

  engine::Vec2 ScreenSize() {
    auto& s = h.engine().Get<engine::Screen>();
    return {float(s.width), float(s.height)};
  }
  // A finger put down on the touch area and dragged sideways by dx screen pixels, held there.
  void Hold(float dx) {
    const engine::Vec2 size = ScreenSize();
    engine::Vec2 at{dx < 0 ? size.x * 0.75f : size.x * 0.25f, size.y * 0.45f};
    engine::testing::PointerDown(h.engine(), at);
    for (int i = 0; i < 8; ++i) {
      at.x += dx / 8;
      engine::testing::PointerMove(h.engine(), at);
    }
    finger = at;
  }
  void Lift() { engine::testing::PointerUp(h.engine(), finger); }
  void TapScreen() {
    const engine::Vec2 size = ScreenSize();
    engine::testing::Click(h.engine(), {size.x * 0.5f, size.y * 0.45f});
  }
  // Waits for every object of the wave to be on its way, so its line is set.
  bool UntilThrown(double timeout = 8) {
    return h.RunUntil(
        [&] {
          for (auto& a : m().curAttackers)
            if (!a || !a->weapon || !a->weapon->isAttack) return false;
          return true;
        },
        timeout);
  }
  // Leans out of the way of the thrown objects until they all flew past, then lets go: away from
  // the side the first thrown line passes, or by dx pixels when given.
  void DodgeWave(float dx = 0) {
    const Weapon* thrown = nullptr;
    ASSERT_TRUE(h.RunUntil([&] {
      for (auto& a : m().curAttackers)
        if (a && a->weapon && !a->weapon->isShowAimLine && a->weapon->showTime > 0) thrown = a->weapon.get();
      return thrown != nullptr;
    }, 8)) << "nobody threw";
    if (dx == 0) dx = float(DuelBot::SafeSide(*thrown, defender())) * 600;
    Hold(dx);
    ASSERT_TRUE(h.RunUntil([&] { return m().AllComplete(); }, 8)) << "the objects never flew past";
    EXPECT_FALSE(defender().IsDead());
    Lift();
  }
  // Waits for the throw-back to be allowed and taps.
  void ThrowBack() {
    ASSERT_TRUE(h.RunUntil([&] { return m().canFanJi; }, 3));
    TapScreen();
  }
  bool Shown(const std::string& child) { return h.Find(std::string(kScreen) + "/" + child) != nullptr; }
  // The wave points: "1" for each reached dot of the shown row, "0" for the others.
  std::string Points() {
    auto* row = dynamic_cast<UIPoint*>(UIManager::Instance()->uiPoint.get());
    if (!row || !row->p || !row->p->activeInHierarchy()) return "none";
    std::string out;
    for (engine::Transform* dot : row->p->transform().children())
      if (auto* img = dot->object().GetComponent<engine::Image>())
        out += img->sprite.name() == "common_checkpoint_s1" ? "1" : "0";
    return out;
  }

  engine::Vec2 finger{0, 0};
};

}  // namespace lockup::testing
