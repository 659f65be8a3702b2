#pragma once
// The rubbish throw on the game's main scene, played through the harness with drags on the
// screen's touch area.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/testing.h"
#include "engine/ui/text.h"
#include "game/minigames/rubbish/aim_line.h"
#include "game/minigames/rubbish/aim_line_ctrl.h"
#include "game/minigames/rubbish/la_ji_tong.h"
#include "game/minigames/rubbish/reng_ping_zi_manager.h"
#include "game/minigames/rubbish/ui_reng_zhi_tuan.h"
#include "game/minigames/tests/kind_fixture.h"
#include "game/screens/listeners.h"
#include "game/screens/ui_manager.h"
#include "game/services/phone.h"

namespace lockup::testing {

inline const char* const kRubbish = "Canvas/RengZhiTuan";
inline const char* const kRubbishTouch = "Canvas/RengZhiTuan/Touch";

struct Rubbish : KindFixture {
  explicit Rubbish(const std::string& asset, uint64_t seed = 1) : KindFixture(LevelOf(asset), {}, seed) {}

  RengPingZiManager& m() { return *RengPingZiManager::Instance(); }
  UIRengZhiTuan& page() { return *dynamic_cast<UIRengZhiTuan*>(UIManager::Instance()->uiRengZhiTuan.get()); }
  AimLineCtrl& ctrl() { return *page().aimLineCtrl; }
  AimLine& line() { return *m().aimLine; }
  LaJiTong& bin(int i) { return *m().laJiTongs[size_t(i)]; }
  void StartPlaying() { KindFixture::StartPlaying(kRubbish); }
  std::string Left() { return page().laJiCount->text; }

  // The aim (yaw and strength) whose flight comes down through the middle of the bin's opening.
  engine::Vec2 AimFor(const engine::Vec3& to) {
    const engine::Vec3 from = line().transform().position();
    const engine::Vec3 flat(to.x - from.x, 0, to.z - from.z);
    const float yaw = glm::degrees(std::atan2(flat.x, flat.z));
    float lo = ctrl().minAngleX, hi = ctrl().maxAngleX;
    for (int i = 0; i < 40; ++i) {
      const float y = (lo + hi) / 2;
      const float speed = AimLineCtrl::a + y * AimLineCtrl::b;
      const engine::Vec3 v = speed * engine::Vec3(std::cos(glm::radians(30.0f)) * std::sin(glm::radians(yaw)),
                                                  std::sin(glm::radians(30.0f)),
                                                  std::cos(glm::radians(30.0f)) * std::cos(glm::radians(yaw)));
      // How far it has come when it falls back to the height of the target.
      float t = 0;
      engine::Vec3 p = from;
      while (t < 10 && !(t > 0.1f && p.y < to.y)) {
        t += 0.005f;
        p = AimLine::Flight(from, v, {0, -9.81f, 0}, t);
      }
      if (glm::length(engine::Vec3(p.x - from.x, 0, p.z - from.z)) < glm::length(flat)) lo = y;
      else hi = y;
    }
    return {yaw, (lo + hi) / 2};
  }
  // Drags the finger by the pixels that turn the aim to (yaw, strength) from its rest, and holds.
  engine::Vec2 Hold(engine::Vec2 aim) {
    EXPECT_TRUE(h.RunUntil([&] { return ctrl().laji != nullptr && line().object().activeInHierarchy(); }, 3))
        << "no piece ready";
    const engine::Vec2 from(360, 500);
    const engine::Vec2 to = from + engine::Vec2((aim.x - ctrl().originX) / (ctrl().sx * Phone::XScale),
                                                (aim.y - ctrl().originY) / (ctrl().sy * Phone::YScale));
    engine::testing::PointerDown(h.engine(), from);
    for (int i = 1; i <= 8; ++i) engine::testing::PointerMove(h.engine(), from + (to - from) * (float(i) / 8));
    // The first few pixels only start the drag: finish the aim as a person does, watching it.
    engine::Vec2 finger = to;
    for (int i = 0; i < 4; ++i) {
      const engine::Vec2 more((aim.x - ctrl().x) / (ctrl().sx * Phone::XScale), (aim.y - ctrl().y) / (ctrl().sy * Phone::YScale));
      if (glm::length(more) < 0.01f) break;
      finger += more;
      engine::testing::PointerMove(h.engine(), finger);
    }
    return finger;
  }
  // Drags to the aim and lets go.
  engine::Rigidbody* Throw(engine::Vec2 aim) {
    const engine::Vec2 at = Hold(aim);
    engine::Rigidbody* piece = ctrl().laji.get();
    engine::testing::PointerUp(h.engine(), at);
    return piece;
  }
  engine::Rigidbody* ThrowInto(int i) { return Throw(AimFor(bin(i).trigger->transform().position() + engine::Vec3(0, 0.3f, 0))); }
  // Far to the side of every bin.
  engine::Rigidbody* ThrowAway() { return Throw({ctrl().originX - 45, 10}); }
};

}  // namespace lockup::testing
