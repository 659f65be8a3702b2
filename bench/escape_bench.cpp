// One frame of the escape at its busiest, on the main scene: the key level's guard looking back
// over and over (warning mark and sparks, the view cone swinging, his turn clips), the prisoner
// running between two spots whenever the guard's eyes are off him, the lamps swaying and
// flickering, the clock shaking. Headless (null render and audio devices) and in a window (run
// under Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24"). Game logic target: under 2 ms a frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/support.h"
#include "engine/app/app.h"
#include "engine/app/window.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "game/base/data_tables.h"
#include "game/flow/global.h"
#include "game/lockup.h"
#include "game/minigames/escape/yu_jing.h"
#include "game/minigames/escape/yue_yu_manager.h"
#include "game/minigames/escape/yue_yu_player.h"

namespace {

using namespace engine;

namespace fs = std::filesystem;

// The level number of the escape variant that places a key (the table's last escape row with
// typeid 2), or 0.
int KeyLevel() {
  for (const lockup::Level& l : bench::LevelRows())
    if (l.type == 10 && l.typeid_ == 2) return l.id;
  return 0;
}

std::unique_ptr<Engine> EscapeEngine(const fs::path& data, bool headless = true, int width = 720, int height = 1280) {
  const int level = KeyLevel();
  if (!level) return nullptr;
  Prefs::Open(data / "prefs.db")->SetInt("CurLevel", level);
  auto engine = bench::MainScene(data, headless, width, height);
  bool ok = engine != nullptr;
  auto* global = lockup::Global::Instance();
  if (!ok || !global || !lockup::YueYuManager::Instance()) return nullptr;
  global->PlayGame();
  engine->Frame(kSimulatedFrame);
  if (!lockup::YueYuManager::Instance()->IsGameStart) return nullptr;
  return engine;
}

// Keeps the game at its busiest and never over: the clock never runs out, the guard walks the
// first part of his path and looks back whenever the prisoner is in cover, and the prisoner runs
// between spots 0 and 1 the moment the guard stops seeing.
struct Busy {
  lockup::YueYuManager& m;
  engine::Engine& engine;
  bool toFirst = true;
  bool wasLooking = false;
  void operator()() {
    m.startTime = engine.clock().time();
    lockup::YuJing& g = *m.yuJing;
    lockup::YueYuPlayer& p = *m.player;
    if (g.curDst > 4) g.curDst = 0;
    if (wasLooking && !g.IsTurnBack && !p.IsMoving) {
      p.MoveToNext(m.hidePoints[toFirst ? 1 : 0]->transform().position(), false, false);
      toFirst = !toFirst;
    }
    wasLooking = g.IsTurnBack;
    if (g.IsMoving && !p.IsMoving) g.TurnBack();
  }
};

void BM_Escape_LookBackFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-escape-bench");
  auto engine = EscapeEngine(data.dir);
  if (!engine) return state.SkipWithError("the escape level with a key did not start");
  Busy busy{*lockup::YueYuManager::Instance(), *engine};
  for (auto _ : state) {
    busy();
    engine->Frame(kSimulatedFrame);
  }
  if (lockup::YueYuManager::Instance()->IsGameOver) state.SkipWithError("the game ended during the run");
}
BENCHMARK(BM_Escape_LookBackFrame)->Unit(benchmark::kMicrosecond);

void BM_Escape_LookBackWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("escape bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-escape-bench");
  auto engine = EscapeEngine(data.dir, false, window->pixelWidth(), window->pixelHeight());
  if (!engine) return state.SkipWithError("the escape level with a key did not start");
  Busy busy{*lockup::YueYuManager::Instance(), *engine};
  bench::TimeWindowFrames(state, *window, *engine, [&busy] { busy(); });
  engine->Shutdown();
}
BENCHMARK(BM_Escape_LookBackWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
