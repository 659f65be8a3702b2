// The darts game's busiest frame: the aim point wandering, a dart in flight to the board, the
// praise banner and the points popping up, the darts already stuck. A throw every time the hand
// is ready; the target is out of reach so the game never ends. Headless (null devices) and in a
// window (run under Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/main_scene.h"
#include "bench/support.h"
#include "engine/app/window.h"
#include "engine/core/scene_object.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/testing.h"
#include "game/flow/global.h"
#include "game/minigames/darts/fei_biao.h"
#include "game/minigames/darts/fei_biao_shou.h"
#include "game/minigames/darts/reng_fei_biao_manager.h"

namespace {

using namespace engine;

int DartsLevel() {
  for (const lockup::Level& l : bench::LevelRows())
    if (l.type == 8) return l.id;
  return 0;
}

std::unique_ptr<Engine> DartsEngine(const std::filesystem::path& data, bool headless, int w = 720, int h = 1280) {
  const int level = DartsLevel();
  if (level <= 0) return nullptr;
  Prefs::Open(data / "prefs.db")->SetInt("CurLevel", level);
  auto e = bench::MainScene(data, headless, w, h);
  if (!e || !lockup::RengFeiBiaoManager::Instance()) return nullptr;
  for (int i = 0; i < 120; ++i) e->Frame(kSimulatedFrame);
  if (!engine::testing::ClickWidget(*e, "Canvas/Main/BtnPlay")) return nullptr;
  for (int i = 0; i < 30; ++i) e->Frame(kSimulatedFrame);
  auto* m = lockup::RengFeiBiaoManager::Instance();
  m->targetScore = 1 << 30;
  m->maxFeiBiaoCount = 1 << 30;
  return e;
}

// Throws whenever the hand is ready, keeping the last five darts in the board.
void KeepThrowing(lockup::RengFeiBiaoManager& m) {
  if (!m.feiBiaoShou->CanShoot()) return;
  std::vector<lockup::FeiBiao*> thrown;
  for (lockup::FeiBiao* d : m.object().GetComponentsInChildren<lockup::FeiBiao>())
    if (std::none_of(m.displayFeiBiaos.begin(), m.displayFeiBiaos.end(), [d](auto& s) { return s.get() == &d->object(); }))
      thrown.push_back(d);
  for (size_t i = 0; i + 5 < thrown.size(); ++i) m.scene().Destroy(&thrown[i]->object());
  m.Shoot();
}

void BM_Darts_BusiestFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-darts-bench");
  auto e = DartsEngine(data.dir, true);
  if (!e) return state.SkipWithError("no darts level in the table");
  auto* m = lockup::RengFeiBiaoManager::Instance();
  for (auto _ : state) {
    KeepThrowing(*m);
    e->Frame(kSimulatedFrame);
  }
}
BENCHMARK(BM_Darts_BusiestFrame)->Unit(benchmark::kMicrosecond);

void BM_Darts_BusiestWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("darts bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-darts-bench");
  auto e = DartsEngine(data.dir, false, window->pixelWidth(), window->pixelHeight());
  if (!e) return state.SkipWithError("no darts level in the table");
  auto* m = lockup::RengFeiBiaoManager::Instance();
  bench::TimeWindowFrames(state, *window, *e, [m] { KeepThrowing(*m); });
  e->Shutdown();
}
BENCHMARK(BM_Darts_BusiestWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
