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
#include "game/screens/ui_manager.h"

namespace lockup::testing {

using engine::testing::Harness;
using Event = std::vector<engine::HostValue>;

inline const char* const kTouch = "Canvas/DaErGuang/Touch";

// The level numbers of the level table that are slap fights, in table order.
inline std::vector<int> SlapLevels() {
  std::ifstream in(std::filesystem::path(LOCKUP_SOURCE_DIR) / "content/Data/Level.csv", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::vector<int> out;
  for (const Level& l : ParseTable<Level>(bytes.str()))
    if (l.type == 1) out.push_back(l.id);
  return out;
}

struct Fight {
  explicit Fight(int level) : h(Definition(), Options(Seed(dir, level))) {
    h.Step(2);
    host().ClearCalls();
  }
  static std::filesystem::path Seed(engine::testing::TempDir& d, int level) {
    engine::Prefs::Open(d.path() / "prefs.db")->SetInt("CurLevel", level);
    return d.path();
  }
  static engine::testing::HarnessOptions Options(std::filesystem::path dataDir) {
    engine::testing::HarnessOptions o;
    o.dataDir = std::move(dataDir);
    return o;
  }

  engine::TestHost& host() { return engine::testing::GetTestHost(h.engine()); }
  DaErGuangManager& m() { return *DaErGuangManager::Instance(); }
  UIDaErGuang& page() { return *m().uiDaErGuang; }
  LeftRightPointer& needle() { return *page().lrp; }
  FanRenCtrl& player() { return *m().fanRens[0]; }
  FanRenCtrl& rival() { return *m().fanRens[1]; }

  // Waits for a button to appear and finish its pop-in, then taps it.
  bool Tap(std::string_view path) {
    if (!h.WaitUntilShown(path)) return false;
    engine::SceneObject* button = h.Find(path);
    if (!h.RunUntil([&] { return button->transform().localScale().x >= 0.999f; }, 5)) return false;
    h.Advance(0.05);
    return h.Press(path);
  }
  // From start-up to the fight's screen.
  // From the main screen to the fight's screen; the play button's own analytics are checked and
  // cleared, so the tests see what the fight logs.
  void StartPlaying() {
    ASSERT_TRUE(h.WaitUntilHidden("Canvas/Common/Fade")) << "the doors are open";
    ASSERT_TRUE(Tap("Canvas/Main/BtnPlay"));
    ASSERT_TRUE(h.WaitUntilShown("Canvas/DaErGuang"));
    const std::string level = std::to_string(StoredLevel());
    ASSERT_TRUE(Logged({"Level1-50", "level_try", level}));
    host().ClearCalls();
  }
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
  std::vector<Event> Events() {
    std::vector<Event> out;
    for (auto& c : host().CallsTo("flurryLogEventMap")) out.push_back(c.args);
    return out;
  }
  bool Logged(const Event& e) {
    auto all = Events();
    return std::find(all.begin(), all.end(), e) != all.end();
  }
  int StoredLevel() { return h.prefs().GetInt("CurLevel"); }

  engine::testing::TempDir dir;  // before the harness, which opens the store in it
  Harness h;
};

}  // namespace lockup::testing
