#pragma once
// The money throw started on the main scene for benchmarks and screenshots: a save that begins
// at the first level of the table of that kind (or its n-th), past the loading screen, with play
// pressed, and a bot that plays it through the pointer.
#include <filesystem>
#include <memory>

#include "bench/main_scene.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/testing.h"
#include "game/base/data_tables.h"
#include "game/flow/global.h"
#include "game/flow/mini_game_kind.h"
#include "game/lockup.h"
#include "game/minigames/money/ui_zhao_yu_you.h"
#include "game/minigames/money/zhao_yu_you_manager.h"

namespace bench {

// The level number of the n-th money throw (0-based) of the level table; 0 when there is none.
inline int MoneyLevel(int n) {
  for (const lockup::Level& l : LevelRows())
    if (l.type == 12 && n-- == 0) return l.id;
  return 0;
}

inline std::unique_ptr<engine::Engine> MoneyEngine(const std::filesystem::path& data, int level, bool headless,
                                                   int width = 720, int height = 1280) {
  if (level <= 0) return nullptr;
  engine::Prefs::Open(data / "prefs.db")->SetInt("CurLevel", level);
  auto e = MainScene(data, headless, width, height);
  if (!e || !lockup::Global::Instance() || !lockup::ZhaoYuYouManager::Instance()) return nullptr;
  // The play button, pressed as a player does once its pop-in is over.
  for (int i = 0; i < 120; ++i) e->Frame(engine::kSimulatedFrame);
  if (!engine::testing::ClickWidget(*e, "Canvas/Main/BtnPlay")) return nullptr;
  for (int i = 0; i < 30; ++i) e->Frame(engine::kSimulatedFrame);
  auto* m = lockup::ZhaoYuYouManager::Instance();
  if (!m || !m->uiZhaoYuYou || !m->uiZhaoYuYou->isOpen()) return nullptr;
  return e;
}

}  // namespace bench
