#pragma once
// Shared by the benchmarks: a scratch save folder, and timing whole frames in a window.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <memory>

#include "engine/app/app.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "game/lockup.h"
#include "engine/app/window.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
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

// The game on its main scene with the save in `data`, past the loading screen (4 s); none when the
// scene does not load.
inline std::unique_ptr<engine::Engine> MainScene(const std::filesystem::path& data, bool headless = true,
                                                 int width = 720, int height = 1280) {
  engine::EngineSetup setup;
  setup.contentRoots = engine::DefaultContentRoots();
  setup.dataDir = data;
  setup.host = "none";
  setup.headless = headless;
  setup.screenWidth = width;
  setup.screenHeight = height;
  engine::log::SetStderrEnabled(false);
  auto engine = engine::CreateEngine(setup, lockup::Definition());
  bool ok = engine->Get<engine::SceneManager>().LoadSceneNow("Main");
  for (int i = 0; ok && i < 240; ++i) engine->Frame(engine::kSimulatedFrame);
  engine::log::SetStderrEnabled(true);
  return ok ? std::move(engine) : nullptr;
}

// Each iteration: events, one engine frame (after `before`), the swap, and the GPU finishing it.
inline void TimeWindowFrames(benchmark::State& state, engine::Window& window, engine::Engine& engine,
                             const std::function<void()>& before = {}) {
  for (auto _ : state) {
    if (before) before();
    window.Pump(engine);
    engine.Frame(engine::kSimulatedFrame);
    window.Swap();
    glFinish();
  }
  const engine::RenderStats& s = engine.Get<engine::RenderSystem>().stats();
  state.counters["draws"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
}

}  // namespace bench
