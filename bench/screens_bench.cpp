// A whole frame of the game with the main screen shown over the first level, headless (the null
// devices: scene, interface layout and batching, the renderer's own work) and in a window (run
// under Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24" ./build/bench/lockup_bench --benchmark_filter=Screens);
// the store in a window; and start-up from nothing to the first frame of the game on screen.
// bench/table prints these beside the floor (bench/floor: a bare window that clears and swaps).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "bench/support.h"
#include "engine/app/app.h"
#include "engine/app/window.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "game/lockup.h"
#include "game/screens/pop_up_blur.h"
#include "game/screens/ui_base.h"
#include "game/screens/ui_manager.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

constexpr int kWidth = 720, kHeight = 1280;

// The game from start-up to its main screen.
std::unique_ptr<Engine> MainScreen(bool headless, int width, int height, const fs::path& data, bool draw = true) {
  EngineSetup setup;
  setup.drawHeadless = draw;
  setup.contentRoots = DefaultContentRoots();
  setup.dataDir = data;
  setup.headless = headless;
  setup.screenWidth = width;
  setup.screenHeight = height;
  setup.host = "none";
  auto engine = CreateEngine(setup, lockup::Definition());
  if (!engine->Get<SceneManager>().LoadSceneNow("Main")) return nullptr;
  for (int i = 0; i < 240; ++i) engine->Frame(kSimulatedFrame);  // loading, then the main screen
  auto* ui = lockup::UIManager::Instance();
  if (!ui || !ui->uiMain || !ui->uiMain->isOpen()) return nullptr;
  return engine;
}

void BM_Screens_MainScreenHeadlessFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  bench::ScratchData data("lockup-screens-bench");
  auto engine = MainScreen(true, kWidth, kHeight, data.dir);
  log::SetStderrEnabled(true);
  if (!engine) return state.SkipWithError("the main screen did not open");
  for (auto _ : state) engine->Frame(kSimulatedFrame);
  state.counters["draws"] = engine->Get<RenderSystem>().stats().drawCalls;
  engine->Shutdown();
}
BENCHMARK(BM_Screens_MainScreenHeadlessFrame)->Unit(benchmark::kMicrosecond);

// The same frame as a --headless run has it: nothing drawn (1/60 s of game per frame, so 33 µs
// is 500 times real time).
void BM_Screens_MainScreenSimulatedFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  bench::ScratchData data("lockup-screens-bench");
  auto engine = MainScreen(true, kWidth, kHeight, data.dir, false);
  log::SetStderrEnabled(true);
  if (!engine) return state.SkipWithError("the main screen did not open");
  for (auto _ : state) engine->Frame(kSimulatedFrame);
  state.counters["realtime"] = benchmark::Counter(double(state.iterations()) * kSimulatedFrame, benchmark::Counter::kIsRate);
  engine->Shutdown();
}
BENCHMARK(BM_Screens_MainScreenSimulatedFrame)->Unit(benchmark::kMicrosecond);

void BM_Screens_MainScreenWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("screens bench", kWidth, kHeight);
  bench::ScratchData data("lockup-screens-bench");
  auto engine = window ? MainScreen(false, window->pixelWidth(), window->pixelHeight(), data.dir) : nullptr;
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  if (!engine) return state.SkipWithError("the main screen did not open");
  bench::TimeWindowFrames(state, *window, *engine);
  engine->Shutdown();
}
BENCHMARK(BM_Screens_MainScreenWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The store over the main screen: the skin grid and the character preview's render texture.
void BM_Screens_StoreWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("screens bench", kWidth, kHeight);
  bench::ScratchData data("lockup-screens-bench");
  auto engine = window ? MainScreen(false, window->pixelWidth(), window->pixelHeight(), data.dir) : nullptr;
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  if (!engine) return state.SkipWithError("the main screen did not open");
  auto* ui = lockup::UIManager::Instance();
  if (!ui->uiStore) return state.SkipWithError("no store screen");
  ui->uiStore->Show();
  for (int i = 0; i < 60; ++i) engine->Frame(kSimulatedFrame);  // the opening tween ends
  if (!ui->uiStore->isOpen()) return state.SkipWithError("the store did not open");
  bench::TimeWindowFrames(state, *window, *engine);
  engine->Shutdown();
}
BENCHMARK(BM_Screens_StoreWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The settings pop-up over the main screen, the world behind it blurred (argument 1) or not (0).
void BM_Screens_PopUpWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("screens bench", kWidth, kHeight);
  bench::ScratchData data("lockup-screens-bench");
  auto engine = window ? MainScreen(false, window->pixelWidth(), window->pixelHeight(), data.dir) : nullptr;
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  if (!engine) return state.SkipWithError("the main screen did not open");
  auto* ui = lockup::UIManager::Instance();
  auto* blur = ui->object().GetComponent<lockup::PopUpBlur>();
  if (!ui->uiSettings || !blur) return state.SkipWithError("no settings pop-up or no blur behind it");
  blur->SetEnabled(state.range(0) != 0);
  ui->uiSettings->Show();
  for (int i = 0; i < 60; ++i) engine->Frame(kSimulatedFrame);  // the opening tween ends
  bench::TimeWindowFrames(state, *window, *engine);
  state.counters["blurred"] = double(blur->blurred().size());
  engine->Shutdown();
}
BENCHMARK(BM_Screens_PopUpWindowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// From nothing to the game's first frame on screen: window, engine, content, the main scene.
void BM_Screens_GameStartup(benchmark::State& state) {
  // Where the time goes, as mean milliseconds per start in the counters.
  using Clock = std::chrono::steady_clock;
  double phases[5] = {0, 0, 0, 0, 0};  // window, engine, scene, frame, present
  auto lap = [](Clock::time_point& t, double& into) {
    const auto now = Clock::now();
    into += std::chrono::duration<double, std::milli>(now - t).count();
    t = now;
  };
  for (auto _ : state) {
    auto t = Clock::now();
    log::SetStderrEnabled(false);
    auto window = Window::Open("screens bench", kWidth, kHeight);
    if (!window) return state.SkipWithError("no display (run under xvfb-run)");
    bench::ScratchData data("lockup-screens-bench");
    EngineSetup setup;
    setup.contentRoots = DefaultContentRoots();
    setup.dataDir = data.dir;
    setup.headless = false;
    setup.screenWidth = window->pixelWidth();
    setup.screenHeight = window->pixelHeight();
    setup.host = "none";
    lap(t, phases[0]);
    auto engine = CreateEngine(setup, lockup::Definition());
    lap(t, phases[1]);
    if (!engine->Get<SceneManager>().LoadSceneNow("Main")) return state.SkipWithError("the main scene did not load");
    lap(t, phases[2]);
    engine->Frame(kSimulatedFrame);
    lap(t, phases[3]);
    window->Swap();
    glFinish();
    lap(t, phases[4]);
    log::SetStderrEnabled(true);
    state.PauseTiming();
    engine->Shutdown();
    engine.reset();
    window.reset();
    state.ResumeTiming();
  }
  const char* names[5] = {"window_ms", "engine_ms", "scene_ms", "frame_ms", "present_ms"};
  for (int i = 0; i < 5; ++i) state.counters[names[i]] = phases[i] / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_Screens_GameStartup)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
