#pragma once
// Bus loading on the game's main scene and default content, played through the harness with
// pointer input: the play button, a finger held on and lifted from the bus screen's touch area,
// the result screen's buttons.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/testing.h"
#include "game/flow/global.h"
#include "game/minigames/bus/ji_che_manager.h"
#include "game/minigames/bus/qiu_che.h"
#include "game/minigames/bus/ui_ji_che.h"
#include "game/minigames/tests/kind_fixture.h"

namespace lockup::testing {

inline const char* const kTouch = "Canvas/JiChe/Touch";

struct Yard : KindFixture {
  explicit Yard(int level, int keys = 0, uint64_t seed = 1)
      : KindFixture(
            level,
            [keys](engine::Prefs& p) {
              if (keys) p.SetInt("KeyCount", keys);
            },
            seed) {}

  JiCheManager& m() { return *JiCheManager::Instance(); }
  QiuChe& bus() { return *m().CurrentBus(); }
  UIJiChe& page() { return *h.Find("Canvas/JiChe")->GetComponent<UIJiChe>(); }
  Global& global() { return *Global::Instance(); }

  void StartPlaying() { KindFixture::StartPlaying("Canvas/JiChe"); }

  // The current bus stands at the boarding point, ready to take prisoners.
  bool Loading() {
    JiCheManager* man = JiCheManager::Instance();
    return man && man->canMove && man->canPress && man->CurrentBus() && man->CurrentBus()->IsStop;
  }
  bool WaitForBus(double timeout = 5) { return h.RunUntil([&] { return Loading(); }, timeout); }

  engine::Vec2 TouchPoint() {
    auto p = engine::TapPointOf(h.engine(), kTouch);
    EXPECT_TRUE(p) << "the touch area takes the finger";
    return p.value_or(engine::Vec2(360, 640));
  }
  void Hold() { engine::testing::PointerDown(h.engine(), finger = TouchPoint()); }
  // Where the finger went down, whatever shows there now.
  void Lift() { engine::testing::PointerUp(h.engine(), finger); }
  engine::Vec2 finger{360, 640};
  // Holds until the current bus holds `count` (or the timeout), then lifts.
  bool LoadUntil(int count, double timeout = 8) {
    Hold();
    bool reached = h.RunUntil([&] { return !JiCheManager::Instance() || bus().Count() >= count || !m().canPress; }, timeout);
    Lift();
    return reached;
  }

  // The second-chance video, watched.
  void TakeSecondChance() {
    host().Answer("internalIsVideoAdsReady", true);
    host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
    ASSERT_TRUE(Tap("Canvas/Final/BtnAdRetry"));
    ASSERT_TRUE(h.WaitUntilShown("Canvas/JiChe"));
    ASSERT_TRUE(h.WaitUntilHidden("Canvas/Final"));
  }
};

}  // namespace lockup::testing
