#pragma once
// The money throw on the game's main scene and default content, played through the harness
// with the pointer: the play button, presses, drags and releases on the screen's touch area,
// the result screen's buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/host/testing.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/testing/harness.h"
#include "engine/testing/support.h"
#include "engine/ui/testing.h"
#include "game/base/data_tables.h"
#include "game/flow/global.h"
#include "game/lockup.h"
#include "game/minigames/money/jing_cha_controller.h"
#include "game/minigames/money/player_ctrl.h"
#include "game/minigames/money/ui_zhao_yu_you.h"
#include "game/minigames/money/yu_you_ctrl.h"
#include "game/minigames/money/zhao_yu_you_manager.h"
#include "game/flow/mini_game_kind.h"
#include <glm/geometric.hpp>

namespace lockup::testing {

using engine::testing::Harness;
using Event = std::vector<engine::HostValue>;

inline const char* const kScreen = "Canvas/ZhaoYuYou";

// The level numbers of the level table that are money throws, in table order.
inline std::vector<int> MoneyLevels(const char* table = "Level") {
  std::ifstream in(std::filesystem::path(LOCKUP_SOURCE_DIR) / "content/Data" / (std::string(table) + ".csv"),
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::vector<int> out;
  for (const Level& l : ParseTable<Level>(bytes.str()))
    if (l.type == 12) out.push_back(l.id);
  return out;
}

struct Throw {
  explicit Throw(int level, std::string size = {}) : h(Definition(), Options(Seed(dir, level), size)) {
    h.Step(2);
    host().ClearCalls();
  }
  static std::filesystem::path Seed(engine::testing::TempDir& d, int level) {
    engine::Prefs::Open(d.path() / "prefs.db")->SetInt("CurLevel", level);
    return d.path();
  }
  static engine::testing::HarnessOptions Options(std::filesystem::path dataDir, const std::string&) {
    engine::testing::HarnessOptions o;
    o.dataDir = std::move(dataDir);
    return o;
  }

  engine::TestHost& host() { return engine::testing::GetTestHost(h.engine()); }
  ZhaoYuYouManager& m() { return *ZhaoYuYouManager::Instance(); }
  UIZhaoYuYou& page() { return *m().uiZhaoYuYou; }
  PlayerCtrl& player() { return *m().player; }
  JingChaController& officer(size_t i = 0) { return *m().jingChas[i]; }
  YuYouCtrl& inmate(size_t i) { return *m().yuYous[i]; }

  bool Tap(std::string_view path) {
    if (!h.WaitUntilShown(path)) return false;
    engine::SceneObject* button = h.Find(path);
    if (!h.RunUntil([&] { return button->transform().localScale().x >= 0.999f; }, 5)) return false;
    h.Advance(0.05);
    return h.Press(path);
  }
  // From the main screen to the game's screen; the play button's analytics are checked and cleared.
  void StartPlaying() {
    ASSERT_TRUE(h.WaitUntilHidden("Canvas/Common/Fade")) << "the doors are open";
    ASSERT_TRUE(Tap("Canvas/Main/BtnPlay"));
    ASSERT_TRUE(h.WaitUntilShown(kScreen));
    ASSERT_TRUE(Logged({"Level1-50", "level_try", std::to_string(StoredLevel())}));
    host().ClearCalls();
  }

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

  engine::testing::TempDir dir;
  Harness h;
  engine::Vec2 finger{0, 0};
};

}  // namespace lockup::testing
