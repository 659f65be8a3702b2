#pragma once
// Escape levels on the game's main scene and default content, played through the harness with
// pointer input: the play button, taps on the escape screen's touch area, the result screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "engine/audio/audio.h"
#include "engine/host/testing.h"
#include "engine/prefs/prefs.h"
#include "engine/testing/harness.h"
#include "engine/testing/support.h"
#include "game/base/data_tables.h"
#include "game/flow/global.h"
#include "game/flow/mini_game_kind.h"
#include "game/lockup.h"
#include "game/minigames/escape/ui_yue_yu.h"
#include "game/minigames/escape/yu_jing.h"
#include "game/minigames/escape/yue_yu_manager.h"
#include "game/minigames/escape/yue_yu_player.h"
#include "game/services/audio_manager.h"

namespace lockup::testing {

using engine::testing::Harness;
using Event = std::vector<engine::HostValue>;

inline const char* const kTouch = "Canvas/YueYu/Touch";

// The level rows of the level table that are escapes: (level number, variant), in table order.
inline std::vector<std::pair<int, int>> EscapeLevels() {
  std::ifstream in(std::filesystem::path(LOCKUP_SOURCE_DIR) / "content/Data/Level.csv", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::vector<std::pair<int, int>> out;
  for (const Level& l : ParseTable<Level>(bytes.str()))
    if (l.type == 10) out.push_back({l.id, l.typeid_});
  return out;
}
// The level number of a variant in the table, or 0.
inline int EscapeLevel(int variant) {
  for (auto [level, v] : EscapeLevels())
    if (v == variant) return level;
  return 0;
}

// The test levels: a slow guard the prisoner can overtake (level 1), then the cell block.
inline std::vector<std::filesystem::path> TestContent() {
  return engine::ContentRootsFor(std::filesystem::path(LOCKUP_SOURCE_DIR) / "game/minigames/escape/tests/content");
}

struct Escape {
  // A fresh save standing on `level`; extra stored values go in first (keys held, say).
  explicit Escape(int level, std::vector<std::pair<std::string, int>> stored = {},
                  std::vector<std::filesystem::path> content = {}, uint64_t seed = 1)
      : h(Definition(), Options(Seed(dir, level, stored), std::move(content), seed)) {
    h.Step(2);
    host().ClearCalls();
  }
  static std::filesystem::path Seed(engine::testing::TempDir& d, int level,
                                    const std::vector<std::pair<std::string, int>>& stored) {
    auto prefs = engine::Prefs::Open(d.path() / "prefs.db");
    prefs->SetInt("CurLevel", level);
    for (auto& [key, value] : stored) prefs->SetInt(key, value);
    return d.path();
  }
  static engine::testing::HarnessOptions Options(std::filesystem::path dataDir,
                                                 std::vector<std::filesystem::path> content, uint64_t seed) {
    engine::testing::HarnessOptions o;
    o.seed = seed;
    o.dataDir = std::move(dataDir);
    o.contentRoots = std::move(content);
    return o;
  }

  engine::TestHost& host() { return engine::testing::GetTestHost(h.engine()); }
  YueYuManager& m() { return *YueYuManager::Instance(); }
  YueYuPlayer& prisoner() { return *m().player; }
  YuJing& guard() { return *m().yuJing; }
  UIYueYu& page() { return *m().uiYueYu; }
  double now() { return h.time(); }

  bool Tap(std::string_view path) {
    if (!h.WaitUntilShown(path)) return false;
    engine::SceneObject* button = h.Find(path);
    if (!h.RunUntil([&] { return button->transform().localScale().x >= 0.999f; }, 5)) return false;
    h.Advance(0.05);
    return h.Press(path);
  }
  // From the main screen to the escape's screen; the play button's own analytics are cleared.
  void StartPlaying() {
    ASSERT_TRUE(h.WaitUntilHidden("Canvas/Common/Fade")) << "the doors are open";
    ASSERT_TRUE(Tap("Canvas/Main/BtnPlay"));
    ASSERT_TRUE(h.WaitUntilShown("Canvas/YueYu"));
    ASSERT_TRUE(YueYuManager::Instance());
    ASSERT_TRUE(m().IsGameStart);
    host().ClearCalls();
  }
  // A tap on the escape screen, as a player makes it.
  void TapScreen() { ASSERT_TRUE(h.Press(kTouch)); }
  // Waits until the guard walks and has been far enough away for the next move.
  bool UntilMayMove(double timeout = 10) {
    return h.RunUntil([&] { return guard().IsMoving && !guard().IsTurnBack && m().yuJingIndex >= m().hideIndex; },
                      timeout);
  }
  // Waits for the warning of the next look-back.
  bool UntilWarning(double timeout = 20) { return h.RunUntil([&] { return WarningShown(); }, timeout); }
  bool WarningShown() { return guard().hint && guard().hint->activeInHierarchy(); }
  // Plays with the kind's bot, through the pointer, until the result screen shows `result`.
  bool BotPlaysTo(const char* result, double timeout = 60) {
    std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(10);
    if (!bot) return false;
    return h.RunUntil(
        [&] {
          bot->Update(h.engine());
          return h.Find(result) != nullptr;
        },
        timeout);
  }
  bool GuardIn(const char* state) { return Playing(guard().anim.get(), state); }
  // The prisoner's present animator state is `state`.
  // The prisoner's animator is in `state` or on its way there.
  bool InState(const char* state) { return Playing(prisoner().anim.get(), state); }
  static bool Playing(engine::Animator* anim, const char* state) {
    return anim && (anim->GetCurrentAnimatorStateInfo(0).IsName(state) || anim->GetNextAnimatorStateInfo(0).IsName(state));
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
  // The voice of a sound the game plays by name, or none before it was first played.
  engine::AudioSource* Voice(const char* name) {
    auto* audio = h.scene().Find("AudioManager")->GetComponent<AudioManager>();
    return audio ? audio->SingleVoice(name) : nullptr;
  }
  bool Sounding(const char* name) {
    engine::AudioSource* v = Voice(name);
    return v && v->isPlaying();
  }
  int StoredLevel() { return h.prefs().GetInt("CurLevel"); }
  int Keys() { return h.prefs().GetInt("KeyCount"); }

  engine::testing::TempDir dir;  // before the harness, which opens the store in it
  Harness h;
};

}  // namespace lockup::testing
