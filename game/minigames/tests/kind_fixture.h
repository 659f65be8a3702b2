#pragma once
// For the kinds' harness tests: the game on its main scene with the stored level set, played as a
// person would from the play button, with the host's calls and analytics at hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/host/testing.h"
#include "engine/prefs/prefs.h"
#include "engine/testing/harness.h"
#include "engine/testing/support.h"
#include "game/base/data_tables.h"
#include "game/flow/global.h"
#include "game/flow/mini_game_kind.h"
#include "game/lockup.h"
#include "game/services/audio_manager.h"

namespace lockup::testing {

using Event = std::vector<engine::HostValue>;

// The level table's rows, in file order.
inline BetterList<Level> LevelRows(const char* table = "Level") {
  std::ifstream in(std::filesystem::path(LOCKUP_SOURCE_DIR) / "content/Data" / (std::string(table) + ".csv"),
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return ParseTable<Level>(bytes.str());
}

// The level numbers of the table's rows of the kind, in table order.
inline std::vector<int> LevelsOfType(int type, const char* table = "Level") {
  std::vector<int> out;
  for (const Level& l : LevelRows(table))
    if (l.type == type) out.push_back(l.id);
  return out;
}

// The level number of the first row that plays the asset ("Level_5_1"), or 0.
inline int LevelOf(const std::string& asset, const char* table = "Level") {
  for (const Level& l : LevelRows(table))
    if ("Level_" + std::to_string(l.type) + "_" + std::to_string(l.typeid_) == asset) return l.id;
  return 0;
}

struct KindFixture {
  // The store is seeded before the harness opens it: the stored level, then whatever `seed` adds.
  // `content`: content roots searched before the game's own (empty: the game's content alone).
  explicit KindFixture(int level, const std::function<void(engine::Prefs&)>& seed = {}, uint64_t randomSeed = 1,
                       std::vector<std::filesystem::path> content = {})
      : h(Definition(), Options(Seed(dir, level, seed), randomSeed, std::move(content))) {
    h.Step(2);
    host().ClearCalls();
  }
  // A store seed: the skin worn since an earlier run (0: the first).
  static std::function<void(engine::Prefs&)> Wearing(int skin) {
    return [skin](engine::Prefs& p) {
      if (skin > 0) p.SetInt("PlayerID", skin);
    };
  }
  static std::filesystem::path Seed(engine::testing::TempDir& d, int level,
                                    const std::function<void(engine::Prefs&)>& seed) {
    auto prefs = engine::Prefs::Open(d.path() / "prefs.db");
    prefs->SetInt("CurLevel", level);
    if (seed) seed(*prefs);
    return d.path();
  }
  static engine::testing::HarnessOptions Options(std::filesystem::path dataDir, uint64_t randomSeed,
                                                 std::vector<std::filesystem::path> content) {
    engine::testing::HarnessOptions o;
    o.dataDir = std::move(dataDir);
    o.seed = randomSeed;
    o.contentRoots = std::move(content);
    return o;
  }

  engine::TestHost& host() { return engine::testing::GetTestHost(h.engine()); }
  int StoredLevel() { return h.prefs().GetInt("CurLevel"); }

  // Waits for a button to appear and finish its pop-in, then taps it.
  bool Tap(std::string_view path) {
    if (!h.WaitUntilShown(path)) return false;
    engine::SceneObject* button = h.Find(path);
    if (!h.RunUntil([&] { return button->transform().localScale().x >= 0.999f; }, 5)) return false;
    h.Advance(0.05);
    return h.Press(path);
  }
  // From the main screen to the kind's screen; the play button's own analytics (a try of the
  // stored level) are checked and cleared, so the tests see what the game logs.
  void StartPlaying(std::string_view screen) {
    ASSERT_TRUE(h.WaitUntilHidden("Canvas/Common/Fade")) << "the doors are open";
    ASSERT_TRUE(Tap("Canvas/Main/BtnPlay"));
    ASSERT_TRUE(h.WaitUntilShown(screen));
    const int level = StoredLevel();
    ASSERT_TRUE(Logged({Global::LevelRange(level), "level_try", std::to_string(level)}));
    host().ClearCalls();
  }

  // The bot plays until `shown` (by default the result screen) is on show; false when it is not
  // within `seconds`.
  bool PlayWithBot(AutoplayBot& bot, double seconds, std::string_view shown = "Canvas/Final") {
    return h.RunUntil(
        [&] {
          bot.Update(h.engine());
          return h.Find(shown) != nullptr;
        },
        seconds);
  }
  bool Won() { return h.Find("Canvas/Final/Completed") != nullptr; }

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
  bool Playing(const std::string& sound) {
    AudioManager* audio = AudioManager::Instance();
    engine::AudioSource* voice = audio ? audio->SingleVoice(sound) : nullptr;
    return voice && voice->isPlaying();
  }

  engine::testing::TempDir dir;  // before the harness, which opens the store in it
  engine::testing::Harness h;
};

}  // namespace lockup::testing
