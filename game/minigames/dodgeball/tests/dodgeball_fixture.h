#pragma once
// Dodgeball matches on the game's main scene and default content, played through the harness with
// pointer input: the play button, drags on the match's touch area, the result screen's buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/input.h"
#include "engine/host/testing.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/testing/harness.h"
#include "engine/testing/support.h"
#include "engine/ui/testing.h"
#include "game/base/data_tables.h"
#include "game/flow/global.h"
#include "game/flow/mini_game_kind.h"
#include "game/lockup.h"
#include "game/minigames/dodgeball/ai_runner.h"
#include "game/minigames/dodgeball/level_rules.h"
#include "game/minigames/dodgeball/runner.h"
#include "game/minigames/dodgeball/spin_bottle.h"
#include "game/minigames/dodgeball/ui_za_lan_qiu.h"
#include "game/minigames/dodgeball/za_ren_aim_line.h"
#include "game/minigames/dodgeball/za_ren_manager.h"
#include "game/services/audio_manager.h"

namespace lockup::testing {

using engine::testing::Harness;
using Event = std::vector<engine::HostValue>;

inline const char* const kTouch = "Canvas/ZaLanQiu/Touch";

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The level numbers of the level table that are dodgeball matches of the mode, in table order.
inline std::vector<int> DodgeballLevels(bool throwing) {
  const std::filesystem::path content = std::filesystem::path(LOCKUP_SOURCE_DIR) / "content";
  std::vector<int> out;
  for (const Level& l : ParseTable<Level>(ReadFile(content / "Data/Level.csv"))) {
    if (l.type != 11) continue;
    const auto asset = nlohmann::json::parse(
        ReadFile(content / ("Levels/Level_11_" + std::to_string(l.typeid_) + ".template.json")), nullptr, false);
    std::vector<std::unique_ptr<nlohmann::json>> held;
    const TemplateRoots bases = [&](const std::string& path) -> const nlohmann::json* {
      held.push_back(std::make_unique<nlohmann::json>(
          nlohmann::json::parse(ReadFile(content / (path + ".template.json")), nullptr, false)));
      return held.back()->is_discarded() ? nullptr : held.back().get();
    };
    const nlohmann::json manager = ZaRenManagerOf(asset, bases);
    const bool shooting = manager.is_object() ? manager.value("isShooting", true) : true;
    if (shooting == throwing) out.push_back(l.id);
  }
  return out;
}

struct Match {
  // skin: the skin the store has the player wearing (0: the first one's).
  explicit Match(int level, uint64_t seed = 1, int skin = 0) : h(Definition(), Options(Seed(dir, level, skin), seed)) {
    h.Step(2);
    host().ClearCalls();
  }
  static std::filesystem::path Seed(engine::testing::TempDir& d, int level, int skin) {
    auto prefs = engine::Prefs::Open(d.path() / "prefs.db");
    prefs->SetInt("CurLevel", level);
    if (skin > 0) prefs->SetInt("PlayerID", skin);
    return d.path();
  }
  static engine::testing::HarnessOptions Options(std::filesystem::path dataDir, uint64_t seed) {
    engine::testing::HarnessOptions o;
    o.dataDir = std::move(dataDir);
    o.seed = seed;
    return o;
  }

  engine::TestHost& host() { return engine::testing::GetTestHost(h.engine()); }
  ZaRenManager& m() { return *ZaRenManager::Instance(); }
  UIZaLanQiu& page() { return *m().uiZaLanQiu; }
  Runner& player() { return *m().runner; }
  Runner& ai(int i) { return *m().aiRunners[size_t(i)]; }

  bool Tap(std::string_view path) {
    if (!h.WaitUntilShown(path)) return false;
    engine::SceneObject* button = h.Find(path);
    if (!h.RunUntil([&] { return button->transform().localScale().x >= 0.999f; }, 5)) return false;
    h.Advance(0.05);
    return h.Press(path);
  }
  // From the main screen to the match's screen; the play button's own analytics are checked and cleared.
  void StartPlaying() {
    ASSERT_TRUE(h.WaitUntilHidden("Canvas/Common/Fade")) << "the doors are open";
    ASSERT_TRUE(Tap("Canvas/Main/BtnPlay"));
    ASSERT_TRUE(h.WaitUntilShown("Canvas/ZaLanQiu"));
    ASSERT_TRUE(Logged({"Level1-50", "level_try", std::to_string(StoredLevel())}));
    host().ClearCalls();
  }
  // Until the match is live (the thrower is ready at the spot).
  void UntilLive() { ASSERT_TRUE(h.RunUntil([&] { return ZaRenManager::Instance() && m().IsStart(); }, 8)); }

  engine::Vec2 TouchPoint() { return *engine::testing::ScreenCenterOf(h.engine(), kTouch); }
  // A finger put down on the touch area and moved by `delta` in `frames` steps, then lifted.
  void DragBy(engine::Vec2 delta, int frames = 10, bool release = true) {
    const engine::Vec2 from = TouchPoint();
    engine::testing::PointerDown(h.engine(), from);
    for (int i = 1; i <= frames; ++i) engine::testing::PointerMove(h.engine(), from + delta * (float(i) / frames));
    if (release) engine::testing::PointerUp(h.engine(), from + delta);
  }
  // The balls in play (thrown, under the match).
  int Balls() {
    int n = 0;
    for (engine::Transform* c : m().transform().children())
      if (c->object().CompareTag("LanQiu") && !c->object().destroying()) ++n;
    return n;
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
  int Vibrations(int ms, int amplitude) {
    int n = 0;
    for (auto& c : host().CallsTo("vibrate"))
      if (c.args == Event{ms, amplitude}) ++n;
    return n;
  }
  bool Playing(const std::string& sound) {
    AudioManager* audio = AudioManager::Instance();
    engine::AudioSource* voice = audio ? audio->SingleVoice(sound) : nullptr;
    return voice && voice->isPlaying();
  }
  int StoredLevel() { return h.prefs().GetInt("CurLevel"); }

  // Plays on with the kind's own bot (through the pointer) until `done` holds.
  bool BotUntil(const std::function<bool()>& done, double seconds = 40) {
    if (!bot) bot = MiniGameKinds::MakeBot(11);
    return h.RunUntil(
        [&] {
          bot->Update(h.engine());
          return done();
        },
        seconds);
  }

  engine::testing::TempDir dir;  // before the harness, which opens the store in it
  Harness h;
  std::unique_ptr<AutoplayBot> bot;
};

}  // namespace lockup::testing
