// Figures of a windowed frame that do not move with the machine's load: the samples a frame
// passes (in screens' worth: samples / window pixels, the mean and the busiest frame), and what
// the GL device sent (draws, GL calls, uniform values and texture bindings, with how many of
// them repeated what was already held). Each screen is opened as `lockup --show` opens it, left
// to settle, then counted over kFrames frames. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1600x24" ./build/bench/lockup_bench --benchmark_filter=Fill
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "bench/support.h"
#include "engine/app/window.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "game/dev/review.h"
#include "game/flow/global.h"
#include "game/flow/mini_game_kind.h"
#include "game/screens/ui_manager.h"

namespace {

using namespace engine;

constexpr int kSettleFrames = 240, kFrames = 60, kKindSettleFrames = 30, kKindFrames = 300;

struct FillRun {
  std::unique_ptr<Window> window;
  bench::ScratchData data{"lockup-fill-bench"};
  std::unique_ptr<Engine> engine;

  bool Open(benchmark::State& state, const std::function<void()>& beforeLoad = {}) {
    log::SetStderrEnabled(false);
    window = Window::Open("fill bench", 720, 1280);
    engine = window ? bench::MainScene(data.dir, false, window->pixelWidth(), window->pixelHeight(), beforeLoad)
                    : nullptr;
    log::SetStderrEnabled(true);
    if (!window) state.SkipWithError("no display (run under xvfb-run)");
    else if (!engine) state.SkipWithError("the main scene did not load");
    return engine != nullptr;
  }
  void Frame() {
    window->Pump(*engine);
    engine->Frame(kSimulatedFrame);
    window->Swap();
  }
  double pixels() const { return double(window->pixelWidth()) * double(window->pixelHeight()); }
};

// Sums of the counters over the frames counted, and the busiest frame's samples and runs.
struct FillCounts {
  double frames = 0, samples = 0, fragments = 0, busiestSamples = 0, busiestFragments = 0;
  double draws = 0, calls = 0, sets = 0, setRepeats = 0, binds = 0, bindRepeats = 0;

  void Add(const DeviceCounters& c) {
    ++frames;
    samples += double(c.samplesPassed);
    fragments += double(c.fragmentInvocations);
    if (double(c.samplesPassed) > busiestSamples) {
      busiestSamples = double(c.samplesPassed);
      busiestFragments = double(c.fragmentInvocations);
    }
    draws += c.drawCalls;
    calls += c.apiCalls;
    sets += c.uniformSets;
    setRepeats += c.uniformRepeats;
    binds += c.textureBinds;
    bindRepeats += c.textureRepeats;
  }
  void Report(benchmark::State& state, double pixels) const {
    const double n = std::max(frames, 1.0);
    state.counters["screens"] = samples / n / pixels;
    state.counters["busiest_screens"] = busiestSamples / pixels;
    state.counters["fragment_screens"] = fragments / n / pixels;
    state.counters["busiest_fragment_screens"] = busiestFragments / pixels;
    state.counters["draws"] = draws / n;
    state.counters["gl_calls"] = calls / n;
    state.counters["uniform_sets"] = sets / n;
    state.counters["uniform_repeats"] = setRepeats / n;
    state.counters["texture_binds"] = binds / n;
    state.counters["texture_repeats"] = bindRepeats / n;
  }
};

void BM_Fill(benchmark::State& state, const std::string& screen, bool stateCache = true) {
  FillRun run;
  if (!run.Open(state)) return;
  lockup::ScreenReview::Start(*run.engine, screen);
  for (int i = 0; i < kSettleFrames; ++i) run.Frame();
  RenderSystem& render = run.engine->Get<RenderSystem>();
  render.SetCountSamples(true);
  render.device().SetStateCache(stateCache);
  FillCounts counts;
  double frameMs = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      run.Frame();
      counts.Add(render.stats().device);
    }
    render.SetCountSamples(false);
    // The same screen timed as bench/floor times its frames: the swap and the GPU finishing it.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
      run.Frame();
      glFinish();
    }
    frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kFrames;
  }
  counts.Report(state, run.pixels());
  state.counters["frame_ms"] = frameMs;
  run.engine->Shutdown();
}

// The first level of a kind, played by its bot: counted over the frames of play.
void BM_FillKind(benchmark::State& state) {
  FillRun run;
  // Said before the main scene loads its level (making the engine resets it).
  const int kind = int(state.range(0));
  if (!run.Open(state, [kind] { lockup::Global::levelAsset = std::make_pair(kind, 1); })) return;
  lockup::ScreenReview::Start(*run.engine, "play");
  auto playing = [] {
    lockup::UIManager* ui = lockup::UIManager::Instance();
    return ui && ui->uiGame && ui->uiGame->isOpen();
  };
  for (int i = 0; i < kSettleFrames && !playing(); ++i) run.Frame();
  for (int i = 0; i < kKindSettleFrames; ++i) run.Frame();
  RenderSystem& render = run.engine->Get<RenderSystem>();
  render.SetCountSamples(true);
  FillCounts counts;
  for (auto _ : state) {
    for (int i = 0; i < kKindFrames && playing(); ++i) {
      run.Frame();
      counts.Add(render.stats().device);
    }
  }
  render.SetCountSamples(false);
  lockup::Global::levelAsset.reset();
  if (counts.frames == 0) return state.SkipWithError("the level did not open");
  counts.Report(state, run.pixels());
  state.counters["frames"] = counts.frames;
  state.SetLabel(lockup::MiniGameKinds::NameOf(int(state.range(0))));
  run.engine->Shutdown();
}
// "game" is the first level in play: the slap fight.
BENCHMARK_CAPTURE(BM_Fill, main, std::string("main"))->Iterations(1)->Unit(benchmark::kMillisecond);
// The main screen with every uniform and binding sent, held or not (as before the state cache).
BENCHMARK_CAPTURE(BM_Fill, main_all_state_sent, std::string("main"), false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fill, slap, std::string("game"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fill, store, std::string("store"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fill, keychest, std::string("keychest"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fill, luckychest, std::string("luckychest"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillKind)->DenseRange(1, 13)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
