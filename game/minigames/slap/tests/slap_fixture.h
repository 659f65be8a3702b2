#pragma once
// The slap fight on the game's main scene and default content, played through the harness with
// pointer input: the play button, taps on the fight's touch area, the result screen's buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/host/testing.h"
#include "engine/prefs/prefs.h"
#include "engine/render/particle_system.h"
#include "engine/testing/harness.h"
#include "engine/testing/support.h"
#include "engine/ui/image.h"
#include "game/base/data_tables.h"
#include "game/flow/global.h"
#include "game/lockup.h"
#include "game/minigames/slap/da_er_guang_manager.h"
#include "game/minigames/slap/fan_ren_ctrl.h"
#include "game/minigames/slap/left_right_pointer.h"
#include "game/minigames/slap/ui_da_er_guang.h"
#include "game/minigames/tests/kind_fixture.h"
#include "game/screens/ui_manager.h"

namespace lockup::testing {

inline const char* const kTouch = "Canvas/DaErGuang/Touch";

// The level numbers of the level table that are slap fights, in table order.
inline std::vector<int> SlapLevels() { return LevelsOfType(1); }

struct Fight : KindFixture {
  explicit Fight(int level, uint64_t seed = 1, std::vector<std::filesystem::path> content = {})
      : KindFixture(level, {}, seed, std::move(content)) {}

  DaErGuangManager& m() { return *DaErGuangManager::Instance(); }
  UIDaErGuang& page() { return *m().uiDaErGuang; }
  LeftRightPointer& needle() { return *page().lrp; }
  FanRenCtrl& player() { return *m().fanRens[0]; }
  FanRenCtrl& rival() { return *m().fanRens[1]; }

  void StartPlaying() { KindFixture::StartPlaying("Canvas/DaErGuang"); }
  bool Aiming() { return DaErGuangManager::Instance() && m().isDa && needle().isStart; }
  // Waits until the player may slap, holds the needle at `angle` and taps the screen.
  void SlapAt(float angle) {
    ASSERT_TRUE(h.RunUntil([&] { return Aiming(); }, 8)) << "the player never got the turn";
    needle().Stop();
    needle().localEulerAngles.z = angle;
    ASSERT_TRUE(h.Press(kTouch));
  }
  // Waits for the swinging needle to come near the centre and taps, as a player would.
  void SlapWhenCentred() {
    ASSERT_TRUE(h.RunUntil([&] { return Aiming() && std::fabs(needle().GetAngle()) <= 4; }, 8));
    ASSERT_TRUE(h.Press(kTouch));
  }
  // Long enough for any slap to land.
  void UntilLanded() { h.Advance(0.4 + 1.34 + 0.1); }

  // The heart sprites of a side, "full" or "empty" each.
  std::vector<std::string> Hearts(const std::vector<engine::Ref<engine::Image>>& row) {
    std::vector<std::string> out;
    for (auto& img : row) out.push_back(img->sprite.name() == "Demo_xueliang1" ? "full" : img->sprite.name() == "Demo_xueliang2" ? "empty" : img->sprite.name());
    return out;
  }
  std::vector<bool> BloodShown(const std::vector<engine::Ref<engine::ParticleSystem>>& row) {
    std::vector<bool> out;
    for (auto& ps : row) out.push_back(ps->object().activeSelf());
    return out;
  }
  // The dial sprite's index in the screen's dial list.
  int Dial() {
    auto& arr = page().biaoPanArr;
    auto it = std::find(arr.begin(), arr.end(), page().biaoPanImage->sprite);
    return it == arr.end() ? -1 : int(it - arr.begin());
  }
};

}  // namespace lockup::testing
