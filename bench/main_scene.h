#pragma once
// Shared by the benchmarks and the screenshot tools: a scratch save folder, the level table, and
// the game started on its main scene.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/app/app.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "game/base/data_tables.h"
#include "game/lockup.h"

namespace bench {

// A fresh save folder for the run, removed afterwards.
struct ScratchData {
  explicit ScratchData(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
  }
  ~ScratchData() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

// The level table's rows, in file order (empty when no content root holds it).
inline lockup::BetterList<lockup::Level> LevelRows() {
  std::stringstream bytes;
  for (const std::filesystem::path& root : engine::DefaultContentRoots())
    if (std::ifstream in(root / "Data/Level.csv", std::ios::binary); in) {
      bytes << in.rdbuf();
      break;
    }
  return lockup::ParseTable<lockup::Level>(bytes.str());
}

// The game with the save in `data`, no scene loaded yet. Call with the engine's log off.
inline std::unique_ptr<engine::Engine> GameEngine(const std::filesystem::path& data, bool headless = true,
                                                  int width = 720, int height = 1280) {
  engine::EngineSetup setup;
  setup.contentRoots = engine::DefaultContentRoots();
  setup.dataDir = data;
  setup.host = "none";
  setup.headless = headless;
  setup.screenWidth = width;
  setup.screenHeight = height;
  return engine::CreateEngine(setup, lockup::Definition());
}

// The game on its main scene with the save in `data`, past the loading screen (4 s); none when the
// scene does not load. `beforeLoad` runs once the engine is made (which resets the game's statics),
// before the scene loads.
inline std::unique_ptr<engine::Engine> MainScene(const std::filesystem::path& data, bool headless = true,
                                                 int width = 720, int height = 1280,
                                                 const std::function<void()>& beforeLoad = {}) {
  engine::log::SetStderrEnabled(false);
  auto engine = GameEngine(data, headless, width, height);
  if (beforeLoad) beforeLoad();
  bool ok = engine->Get<engine::SceneManager>().LoadSceneNow("Main");
  for (int i = 0; ok && i < 240; ++i) engine->Frame(engine::kSimulatedFrame);
  engine::log::SetStderrEnabled(true);
  return ok ? std::move(engine) : nullptr;
}

}  // namespace bench
