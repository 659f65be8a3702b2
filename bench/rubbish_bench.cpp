// The rubbish throw's busiest frame: the aim line swept across the scene every frame (its 32
// sphere casts and the bin's highlight) while pieces fly, bounce off the rims and the floor and
// settle. A new throw whenever a piece is ready; the pieces never run out. Headless (null devices)
// and in a window (run under Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24").
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/main_scene.h"
#include "bench/support.h"
#include "engine/app/window.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/testing.h"
#include "game/minigames/rubbish/aim_line_ctrl.h"
#include "game/minigames/rubbish/reng_ping_zi_manager.h"
#include "game/minigames/rubbish/ui_reng_zhi_tuan.h"
#include "game/screens/ui_manager.h"

namespace {

using namespace engine;

int RubbishLevel() {
  for (const lockup::Level& l : bench::LevelRows())
    if (l.type == 9) return l.id;
  return 0;
}

std::unique_ptr<Engine> RubbishEngine(const std::filesystem::path& data, bool headless, int w = 720, int h = 1280) {
  const int level = RubbishLevel();
  if (level <= 0) return nullptr;
  Prefs::Open(data / "prefs.db")->SetInt("CurLevel", level);
  auto e = bench::MainScene(data, headless, w, h);
  if (!e || !lockup::RengPingZiManager::Instance()) return nullptr;
  for (int i = 0; i < 120; ++i) e->Frame(kSimulatedFrame);
  if (!engine::testing::ClickWidget(*e, "Canvas/Main/BtnPlay")) return nullptr;
  for (int i = 0; i < 30; ++i) e->Frame(kSimulatedFrame);
  lockup::RengPingZiManager::Instance()->maxBallCount = 1 << 30;
  return e;
}

// Sweeps the aim across the bins; throws the piece in hand every half second, keeping the last
// six pieces thrown.
void KeepThrowing(Engine& e, lockup::AimLineCtrl& ctrl, int& frame) {
  ++frame;
  std::vector<SceneObject*> thrown;
  for (auto* body : lockup::RengPingZiManager::Instance()->object().GetComponentsInChildren<Rigidbody>())
    if (!body->isKinematic) thrown.push_back(&body->object());
  for (size_t i = 0; i + 6 < thrown.size(); ++i) e.scene().Destroy(thrown[i]);
  if (!ctrl.laji) return;
  ctrl.SetXY(ctrl.originX + 20 * std::sin(float(frame) * 0.05f), 12 + 6 * std::sin(float(frame) * 0.031f));
  if (frame % 30 == 0) {
    lockup::PointerEventData none;
    ctrl.OnEndDragging(none);
  }
}

void BM_Rubbish_BusiestFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-rubbish-bench");
  auto e = RubbishEngine(data.dir, true);
  if (!e) return state.SkipWithError("no rubbish level in the table");
  auto* page = dynamic_cast<lockup::UIRengZhiTuan*>(lockup::UIManager::Instance()->uiRengZhiTuan.get());
  lockup::AimLineCtrl& ctrl = *page->aimLineCtrl;
  int frame = 0;
  for (auto _ : state) {
    KeepThrowing(*e, ctrl, frame);
    e->Frame(kSimulatedFrame);
  }
}
BENCHMARK(BM_Rubbish_BusiestFrame)->Unit(benchmark::kMicrosecond);

void BM_Rubbish_BusiestWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("rubbish bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-rubbish-bench");
  auto e = RubbishEngine(data.dir, false, window->pixelWidth(), window->pixelHeight());
  if (!e) return state.SkipWithError("no rubbish level in the table");
  auto* page = dynamic_cast<lockup::UIRengZhiTuan*>(lockup::UIManager::Instance()->uiRengZhiTuan.get());
  lockup::AimLineCtrl& ctrl = *page->aimLineCtrl;
  int frame = 0;
  bench::TimeWindowFrames(state, *window, *e, [&] { KeepThrowing(*e, ctrl, frame); });
  e->Shutdown();
}
BENCHMARK(BM_Rubbish_BusiestWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
