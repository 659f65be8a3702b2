// One frame of the slap fight on the main scene, headless (null render and audio devices): while
// the needle swings, and in the middle of an exchange (slap and reaction clips, hand trail,
// impact sparks, dizzy stars, banner tweens). Target: under 1 ms of CPU a frame. And the same
// exchange drawn in a window (run under Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24").
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/support.h"
#include "engine/app/app.h"
#include "engine/app/window.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "game/flow/global.h"
#include "game/lockup.h"
#include "game/minigames/slap/da_er_guang_manager.h"
#include "game/minigames/slap/fan_ren_ctrl.h"
#include "game/minigames/slap/left_right_pointer.h"
#include "game/minigames/slap/ui_da_er_guang.h"

namespace {

using namespace engine;

namespace fs = std::filesystem;

// The main scene on its first level, past the loading screen, with play pressed.
std::unique_ptr<Engine> FightEngine(const fs::path& data, bool headless = true, int width = 720, int height = 1280) {
  auto engine = bench::MainScene(data, headless, width, height);
  if (!engine) return nullptr;
  auto* global = lockup::Global::Instance();
  if (!global || !lockup::DaErGuangManager::Instance()) return nullptr;
  global->PlayGame();
  engine->Frame(kSimulatedFrame);
  auto* m = lockup::DaErGuangManager::Instance();
  if (!m->uiDaErGuang || !m->uiDaErGuang->isOpen()) return nullptr;
  return engine;
}

void BM_Slap_AimingFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-slap-bench");
  auto engine = FightEngine(data.dir);
  if (!engine) return state.SkipWithError("the slap level did not start (is row 1 of the level table a slap fight?)");
  for (auto _ : state) engine->Frame(kSimulatedFrame);
}
BENCHMARK(BM_Slap_AimingFrame)->Unit(benchmark::kMicrosecond);

// Good slaps one after another; the rival is healed before each so the fight never ends.
void KeepSlapping(lockup::DaErGuangManager& m) {
  if (!m.isDa) return;
  m.fanRens[1]->hp = 3;
  m.uiDaErGuang->lrp->Stop();
  m.uiDaErGuang->lrp->localEulerAngles.z = 20;
  m.times = 0;
  m.Da();
}

void BM_Slap_ExchangeFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-slap-bench");
  auto engine = FightEngine(data.dir);
  if (!engine) return state.SkipWithError("the slap level did not start (is row 1 of the level table a slap fight?)");
  auto* m = lockup::DaErGuangManager::Instance();
  for (auto _ : state) {
    KeepSlapping(*m);
    engine->Frame(kSimulatedFrame);
  }
}
BENCHMARK(BM_Slap_ExchangeFrame)->Unit(benchmark::kMicrosecond);

void BM_Slap_ExchangeWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("slap bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-slap-bench");
  auto engine = FightEngine(data.dir, false, window->pixelWidth(), window->pixelHeight());
  if (!engine) return state.SkipWithError("the slap level did not start (is row 1 of the level table a slap fight?)");
  auto* m = lockup::DaErGuangManager::Instance();
  bench::TimeWindowFrames(state, *window, *engine, [m] { KeepSlapping(*m); });
  engine->Shutdown();
}
BENCHMARK(BM_Slap_ExchangeWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
