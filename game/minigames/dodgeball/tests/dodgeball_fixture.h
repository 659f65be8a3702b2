#pragma once
// Dodgeball matches on the game's main scene and default content, played through the harness with
// pointer input: the play button, drags on the match's touch area, the result screen's buttons.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/testing.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/dodgeball/ai_runner.h"
#include "game/minigames/dodgeball/level_rules.h"
#include "game/minigames/dodgeball/runner.h"
#include "game/minigames/dodgeball/spin_bottle.h"
#include "game/minigames/dodgeball/ui_za_lan_qiu.h"
#include "game/minigames/dodgeball/za_ren_aim_line.h"
#include "game/minigames/dodgeball/za_ren_cam_ctrl.h"
#include "game/minigames/dodgeball/za_ren_manager.h"
#include "game/minigames/tests/kind_fixture.h"
#include "game/minigames/tests/screen_boxes.h"

namespace lockup::testing {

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
  for (const Level& l : LevelRows()) {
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

// The first of them; 0 when there is none.
inline int First(bool throwing) {
  auto levels = DodgeballLevels(throwing);
  return levels.empty() ? 0 : levels.front();
}

struct Match : KindFixture {
  // skin: the skin the store has the player wearing (0: the first one's).
  explicit Match(int level, uint64_t seed = 1, int skin = 0)
      : KindFixture(
            level,
            Wearing(skin),
            seed) {}

  ZaRenManager& m() { return *ZaRenManager::Instance(); }
  UIZaLanQiu& page() { return *m().uiZaLanQiu; }
  Runner& player() { return *m().runner; }
  Runner& ai(int i) { return *m().aiRunners[size_t(i)]; }

  void StartPlaying() { KindFixture::StartPlaying("Canvas/ZaLanQiu"); }
  // Until the match is live (the thrower is ready at the spot).
  void UntilLive() { ASSERT_TRUE(h.RunUntil([&] { return ZaRenManager::Instance() && m().IsStart(); }, 8)); }

  engine::Vec2 TouchPoint() { return *engine::ScreenCenterOf(h.engine(), kTouch); }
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
  int Vibrations(int ms, int amplitude) {
    int n = 0;
    for (auto& c : host().CallsTo("vibrate"))
      if (c.args == Event{ms, amplitude}) ++n;
    return n;
  }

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

  void SetScreen(int width, int height) { testing::SetScreen(h, width, height); }
  std::optional<engine::Rect> ScreenRectOf(std::string_view path) { return testing::ScreenRectOf(h, path); }
  // Through the match's camera.
  std::optional<engine::Rect> ScreenBoxOf(engine::SceneObject& actor) {
    engine::Camera* cam = m().camCtrl ? m().camCtrl->GetCam() : nullptr;
    return cam ? testing::ScreenBoxOf(*cam, actor) : std::nullopt;
  }

  std::unique_ptr<AutoplayBot> bot;
};

}  // namespace lockup::testing
