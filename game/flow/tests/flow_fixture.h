#pragma once
// The level flow on its test scene: Global, the progress store, the audio player, the host bridge
// and stand-in screens (tests/content/Scenes/LevelFlow), with stand-in levels of kind 99.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/content/registry.h"
#include "engine/core/input.h"
#include "engine/host/testing.h"
#include "engine/prefs/prefs.h"
#include "engine/testing/harness.h"
#include "engine/testing/support.h"
#include "engine/ui/image.h"
#include "game/flow/global.h"
#include "game/services/prefs_manager.h"
#include "game/lockup.h"
#include "game/screens/ui_final.h"
#include "game/screens/ui_loading.h"
#include "game/screens/ui_manager.h"

namespace lockup::testing {

using engine::testing::Harness;

// A level's manager that records what the level flow asks of it.
struct StandInManager : Singleton<StandInManager>, IManager {
  LOCKUP_COMPONENT(StandInManager)
 public:
  int variant = 1;
  int started = 0, secondChances = 0;
  void StartGame() override { ++started; }
  bool Restart() override { return false; }
  bool SecondChance() override {
    ++secondChances;
    return false;
  }

 protected:
  void Start() override {
    if (Global::StartRightNow) StartGame();
    if (Global* g = Global::Instance()) g->SetManager(this);
  }
};

inline engine::GameDefinition WithStandIn() {
  engine::GameDefinition game = Definition();
  auto install = game.install;
  game.install = [install](engine::Engine& e, const engine::EngineSetup& s) {
    install(e, s);
    e.Get<engine::TypeRegistry>().Register<StandInManager>().Field("variant", &StandInManager::variant);
  };
  return game;
}

// A player's stored progress before a run, written into a data folder before the game boots.
struct StoreSeed {
  int level = 1;
  int coins = 0;
  int keys = 0;
  float progress = 0;
  int index = 0;
  std::string owned = "1";
  int worn = 1;
  std::filesystem::path Write(engine::testing::TempDir& d) const {
    auto prefs = engine::Prefs::Open(d.path() / "prefs.db");
    prefs->SetInt("CurLevel", level);
    prefs->SetInt("CoinNum", coins);
    prefs->SetInt("KeyCount", keys);
    prefs->SetFloat("ChaProgress", progress);
    prefs->SetInt("ChaProgressIndex", index);
    prefs->SetString("ChaUnlock", owned);
    prefs->SetInt("PlayerID", worn);
    return d.path();
  }
};

// An empty scene, for tests that set up their own objects: nothing else in it runs.
inline engine::testing::HarnessOptions EmptyScene(std::string host = "test") {
  engine::testing::HarnessOptions o;
  o.contentRoots = engine::ContentRootsFor(std::filesystem::path(LOCKUP_SOURCE_DIR) / "tests/content");
  o.scene = "Empty";
  o.host = std::move(host);
  return o;
}

// The level flow's test scene, or the game's main scene ("Main") with its whole interface; both
// with the stand-in levels.
inline engine::testing::HarnessOptions FlowOptions(std::filesystem::path dataDir = {}, std::string scene = "LevelFlow") {
  engine::testing::HarnessOptions o;
  o.contentRoots = engine::ContentRootsFor(std::filesystem::path(LOCKUP_SOURCE_DIR) / "tests/content");
  o.scene = std::move(scene);
  o.dataDir = std::move(dataDir);
  return o;
}

struct Flow {
  explicit Flow(std::filesystem::path dataDir = {}, std::string scene = "LevelFlow")
      : h(WithStandIn(), FlowOptions(std::move(dataDir), std::move(scene))) {
    h.Step(2);  // Global's first frame, then the level's manager starts
    host().ClearCalls();  // start-up's own reports (the device tier) are not what the tests look at
  }
  Global& global() { return *Global::Instance(); }
  UIManager& ui() { return *UIManager::Instance(); }
  engine::TestHost& host() { return engine::testing::GetTestHost(h.engine()); }
  StandInManager* manager() { return StandInManager::Instance(); }
  std::vector<std::vector<engine::HostValue>> Events() {
    std::vector<std::vector<engine::HostValue>> out;
    for (auto& c : host().CallsTo("flurryLogEventMap")) out.push_back(c.args);
    return out;
  }
  // The level events only (titles "Level1-50", "Level51-100").
  std::vector<std::vector<engine::HostValue>> LevelEvents() {
    auto all = Events();
    std::erase_if(all, [](auto& e) { return e[0].AsString("").rfind("Level", 0) != 0; });
    return all;
  }
  Harness h;
};


}  // namespace lockup::testing
