#pragma once
// Escape levels on the game's main scene and default content, played through the harness with
// pointer input: the play button, taps on the escape screen's touch area, the result screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "engine/audio/audio.h"
#include "game/flow/global.h"
#include "game/flow/mini_game_kind.h"
#include "game/lockup.h"
#include "game/minigames/escape/ui_yue_yu.h"
#include "game/minigames/escape/yu_jing.h"
#include "game/minigames/escape/yue_yu_manager.h"
#include "game/minigames/escape/yue_yu_player.h"
#include "game/minigames/tests/kind_fixture.h"
#include "game/services/audio_manager.h"

namespace lockup::testing {

using engine::testing::Harness;

inline const char* const kTouch = "Canvas/YueYu/Touch";

// The level rows of the level table that are escapes: (level number, variant), in table order.
inline std::vector<std::pair<int, int>> EscapeLevels() {
  std::vector<std::pair<int, int>> out;
  for (const Level& l : LevelRows())
    if (l.type == 10) out.push_back({l.id, l.typeid_});
  return out;
}
// The level number of a variant in the table, or 0.
inline int EscapeLevel(int variant) { return LevelOf("Level_10_" + std::to_string(variant)); }

// The test levels: a slow guard the prisoner can overtake (level 1), the cell block (2), a guard
// who starts close by (3).
inline std::vector<std::filesystem::path> TestContent() {
  return engine::ContentRootsFor(std::filesystem::path(LOCKUP_SOURCE_DIR) / "game/minigames/escape/tests/content");
}

struct Escape : KindFixture {
  // A fresh save standing on `level`; extra stored values go in first (keys held, say).
  explicit Escape(int level, std::vector<std::pair<std::string, int>> stored = {},
                  std::vector<std::filesystem::path> content = {}, uint64_t seed = 1)
      : KindFixture(
            level,
            [stored](engine::Prefs& p) {
              for (auto& [key, value] : stored) p.SetInt(key, value);
            },
            seed, std::move(content)) {}

  YueYuManager& m() { return *YueYuManager::Instance(); }
  YueYuPlayer& prisoner() { return *m().player; }
  YuJing& guard() { return *m().yuJing; }
  UIYueYu& page() { return *m().uiYueYu; }
  double now() { return h.time(); }

  // From the main screen to the escape's screen, the game live.
  void StartPlaying() {
    ASSERT_NO_FATAL_FAILURE(KindFixture::StartPlaying("Canvas/YueYu"));
    ASSERT_TRUE(YueYuManager::Instance());
    ASSERT_TRUE(m().IsGameStart);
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
    return bot && PlayWithBot(*bot, timeout, result);
  }
  bool GuardIn(const char* state) { return Playing(guard().anim.get(), state); }
  // The prisoner's animator is in `state` or on its way there.
  bool InState(const char* state) { return Playing(prisoner().anim.get(), state); }
  static bool Playing(engine::Animator* anim, const char* state) {
    return anim && (anim->GetCurrentAnimatorStateInfo(0).IsName(state) || anim->GetNextAnimatorStateInfo(0).IsName(state));
  }

  // The voice of a sound the game plays by name, or none before it was first played.
  engine::AudioSource* Voice(const char* name) {
    auto* audio = h.scene().Find("AudioManager")->GetComponent<AudioManager>();
    return audio ? audio->SingleVoice(name) : nullptr;
  }
  bool Sounding(const char* name) { return KindFixture::Playing(name); }
  int Keys() { return h.prefs().GetInt("KeyCount"); }
};

}  // namespace lockup::testing
