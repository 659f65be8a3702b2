// Line matching's busiest frame on the main scene: a finger drawing across the whiteboard (a
// ray cast into the board and a longer line every frame), released on a wrong picture so the
// line is wiped and drawn again. Headless (game logic, target under 2 ms) and drawn in a window
// (run under Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24").
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/main_scene.h"
#include "bench/support.h"
#include "engine/app/window.h"
#include "engine/core/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/ui/testing.h"
#include "game/minigames/lines/lian_xian_manager.h"
#include "game/screens/ui_manager.h"

namespace {

using namespace engine;

int FirstLinesLevel() {
  for (const lockup::Level& l : bench::LevelRows())
    if (l.type == 6) return l.id;
  return 0;
}

std::unique_ptr<Engine> LinesEngine(const std::filesystem::path& data, bool headless, int width = 720, int height = 1280) {
  const int level = FirstLinesLevel();
  if (level <= 0) return nullptr;
  Prefs::Open(data / "prefs.db")->SetInt("CurLevel", level);
  auto e = bench::MainScene(data, headless, width, height);
  if (!e || !lockup::LianXianManager::Instance()) return nullptr;
  for (int i = 0; i < 120; ++i) e->Frame(kSimulatedFrame);
  if (!testing::ClickWidget(*e, "Canvas/Main/BtnPlay")) return nullptr;
  for (int i = 0; i < 30; ++i) e->Frame(kSimulatedFrame);
  auto* ui = lockup::UIManager::Instance();
  return ui && ui->uiLianXian && ui->uiLianXian->isOpen() ? std::move(e) : nullptr;
}

// A finger from left picture 0 to the right picture that is not its partner, over 90 frames.
struct Drawing {
  Engine& e;
  int frame = 0;
  Vec2 At(bool left, int i) {
    auto* m = lockup::LianXianManager::Instance();
    const Vec3 s = m->cam->WorldToScreenPoint((left ? m->left : m->right)[size_t(i)]->transform().position());
    return {s.x, s.y};
  }
  void operator()() {
    auto* m = lockup::LianXianManager::Instance();
    const int wrong = (m->answer[0] + 1) % 3;
    const Vec2 from = At(true, 0), to = At(false, wrong);
    const int step = frame++ % 90;
    const float t = float(step) / 89;
    const PointerPhase phase = step == 0 ? PointerPhase::Down : step == 89 ? PointerPhase::Up : PointerPhase::Move;
    e.Get<Input>().Push({phase, 0, from + (to - from) * t});
  }
};

void BM_Lines_DrawingFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-lines-bench");
  auto e = LinesEngine(data.dir, true);
  if (!e) return state.SkipWithError("the line-matching level did not start (does the table hold a type 6 row?)");
  Drawing draw{*e};
  for (auto _ : state) {
    draw();
    e->Frame(kSimulatedFrame);
  }
}
BENCHMARK(BM_Lines_DrawingFrame)->Unit(benchmark::kMicrosecond);

void BM_Lines_DrawingWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("lines bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-lines-bench");
  auto e = LinesEngine(data.dir, false, window->pixelWidth(), window->pixelHeight());
  if (!e) return state.SkipWithError("the line-matching level did not start (does the table hold a type 6 row?)");
  Drawing draw{*e};
  bench::TimeWindowFrames(state, *window, *e, [&draw] { draw(); });
  e->Shutdown();
}
BENCHMARK(BM_Lines_DrawingWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
