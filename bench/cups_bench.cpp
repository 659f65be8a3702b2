// One frame of the cup shuffle at its busiest, on the main scene: the fastest variant's cups
// turning about their pivot one swap after another (trails on, the coin riding along), the
// prisoner's clips playing. Headless (null render and audio devices) and in a window (run under
// Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24"). Game logic target: under 2 ms a frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/support.h"
#include "engine/app/app.h"
#include "engine/app/window.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "game/base/data_tables.h"
#include "game/flow/global.h"
#include "game/lockup.h"
#include "game/minigames/cups/huan_wei_zhi_manager.h"

namespace {

using namespace engine;

namespace fs = std::filesystem;

// The level number of the fastest cup variant (the table's first row of Level_4_3), or 0.
int FastLevel() {
  for (const lockup::Level& l : bench::LevelRows())
    if (l.type == 4 && l.typeid_ == 3) return l.id;
  return 0;
}

std::unique_ptr<Engine> CupsEngine(const fs::path& data, bool headless = true, int width = 720, int height = 1280) {
  const int level = FastLevel();
  if (!level) return nullptr;
  Prefs::Open(data / "prefs.db")->SetInt("CurLevel", level);
  auto engine = bench::MainScene(data, headless, width, height);
  auto* global = lockup::Global::Instance();
  if (!engine || !global || !lockup::HuanWeiZhiManager::Instance()) return nullptr;
  global->PlayGame();
  // Past the cup coming down, to the first swap.
  for (int i = 0; i < 125; ++i) engine->Frame(kSimulatedFrame);
  if (lockup::HuanWeiZhiManager::Instance()->curSwapCount < 1) return nullptr;
  return engine;
}

// The shuffle never ends: there is always one more swap to come.
void KeepShuffling() {
  auto* m = lockup::HuanWeiZhiManager::Instance();
  m->swapCount = m->curSwapCount + 2;
}

void BM_Cups_ShuffleFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-cups-bench");
  auto engine = CupsEngine(data.dir);
  if (!engine) return state.SkipWithError("the fastest cup level did not start");
  for (auto _ : state) {
    KeepShuffling();
    engine->Frame(kSimulatedFrame);
  }
  if (lockup::HuanWeiZhiManager::Instance()->canOpen) state.SkipWithError("the shuffle ended during the run");
}
BENCHMARK(BM_Cups_ShuffleFrame)->Unit(benchmark::kMicrosecond);

void BM_Cups_ShuffleWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("cups bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-cups-bench");
  auto engine = CupsEngine(data.dir, false, window->pixelWidth(), window->pixelHeight());
  if (!engine) return state.SkipWithError("the fastest cup level did not start");
  bench::TimeWindowFrames(state, *window, *engine, [] { KeepShuffling(); });
  engine->Shutdown();
}
BENCHMARK(BM_Cups_ShuffleWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
