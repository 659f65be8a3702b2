#pragma once
// Bus loading on the game's main scene and default content, played through the harness with
// pointer input: the play button, a finger held on and lifted from the bus screen's touch area,
// the result screen's buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/host/testing.h"
#include "engine/prefs/prefs.h"
#include "engine/testing/harness.h"
#include "engine/testing/support.h"
#include "engine/ui/testing.h"
#include "game/base/data_tables.h"
#include "game/flow/global.h"
#include "game/lockup.h"
#include "game/minigames/bus/ji_che_manager.h"
#include "game/minigames/bus/qiu_che.h"
#include "game/minigames/bus/ui_ji_che.h"
#include "game/services/audio_manager.h"

namespace lockup::testing {

using engine::testing::Harness;
using Event = std::vector<engine::HostValue>;

inline const char* const kTouch = "Canvas/JiChe/Touch";

// The level number of the first row of the level table that plays the asset, or 0.
inline int LevelOf(const std::string& asset, const char* table = "Level") {
  std::ifstream in(std::filesystem::path(LOCKUP_SOURCE_DIR) / "content/Data" / (std::string(table) + ".csv"),
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  for (const Level& l : ParseTable<Level>(bytes.str()))
    if ("Level_" + std::to_string(l.type) + "_" + std::to_string(l.typeid_) == asset) return l.id;
  return 0;
}

struct Yard {
  explicit Yard(int level, int keys = 0) : h(Definition(), Options(Seed(dir, level, keys))) {
    h.Step(2);
    host().ClearCalls();
  }
  static std::filesystem::path Seed(engine::testing::TempDir& d, int level, int keys) {
    auto prefs = engine::Prefs::Open(d.path() / "prefs.db");
    prefs->SetInt("CurLevel", level);
    if (keys) prefs->SetInt("KeyCount", keys);
    return d.path();
  }
  static engine::testing::HarnessOptions Options(std::filesystem::path dataDir) {
    engine::testing::HarnessOptions o;
    o.dataDir = std::move(dataDir);
    return o;
  }

  engine::TestHost& host() { return engine::testing::GetTestHost(h.engine()); }
  JiCheManager& m() { return *JiCheManager::Instance(); }
  QiuChe& bus() { return *m().CurrentBus(); }
  UIJiChe& page() { return *dynamic_cast<UIJiChe*>(h.Find("Canvas/JiChe")->GetComponent<UIJiChe>()); }
  Global& global() { return *Global::Instance(); }
  int StoredLevel() { return h.prefs().GetInt("CurLevel"); }

  // Waits for a button to appear and finish its pop-in, then taps it.
  bool Tap(std::string_view path) {
    if (!h.WaitUntilShown(path)) return false;
    engine::SceneObject* button = h.Find(path);
    if (!h.RunUntil([&] { return button->transform().localScale().x >= 0.999f; }, 5)) return false;
    h.Advance(0.05);
    return h.Press(path);
  }
  // From the main screen to the bus screen; the play button's analytics are cleared.
  void StartPlaying() {
    ASSERT_TRUE(h.WaitUntilHidden("Canvas/Common/Fade")) << "the doors are open";
    ASSERT_TRUE(Tap("Canvas/Main/BtnPlay"));
    ASSERT_TRUE(h.WaitUntilShown("Canvas/JiChe"));
    host().ClearCalls();
  }
  // The current bus stands at the boarding point, ready to take prisoners.
  bool Loading() {
    JiCheManager* man = JiCheManager::Instance();
    return man && man->canMove && man->canPress && man->CurrentBus() && man->CurrentBus()->IsStop;
  }
  bool WaitForBus(double timeout = 5) { return h.RunUntil([&] { return Loading(); }, timeout); }

  engine::Vec2 TouchPoint() {
    auto p = engine::testing::TapPointOf(h.engine(), kTouch);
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

  std::vector<Event> Events() {
    std::vector<Event> out;
    for (auto& c : host().CallsTo("flurryLogEventMap")) out.push_back(c.args);
    return out;
  }
  bool Logged(const Event& e) {
    auto all = Events();
    return std::find(all.begin(), all.end(), e) != all.end();
  }
  // The sound is playing now.
  bool Sounded(const std::string& name) {
    AudioManager* a = AudioManager::Instance();
    engine::AudioSource* voice = a ? a->SingleVoice(name) : nullptr;
    return voice && voice->isPlaying();
  }

  // The second-chance video, watched.
  void TakeSecondChance() {
    host().Answer("internalIsVideoAdsReady", true);
    host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
    ASSERT_TRUE(Tap("Canvas/Final/BtnAdRetry"));
    ASSERT_TRUE(h.WaitUntilShown("Canvas/JiChe"));
    ASSERT_TRUE(h.WaitUntilHidden("Canvas/Final"));
  }

  engine::testing::TempDir dir;  // before the harness, which opens the store in it
  Harness h;
};

}  // namespace lockup::testing
