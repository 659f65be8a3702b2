// Figures of a windowed frame that do not move with the machine's load: the samples a frame
// passes (in screens' worth: samples / window pixels, the mean and the busiest frame), and what
// the GL device sent (draws, GL calls, uniform values and texture bindings, with how many of
// them repeated what was already held). Each screen is opened as `lockup --show` opens it, left
// to settle, then counted over kFrames frames. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1600x24" ./build/bench/lockup_bench --benchmark_filter=Fill
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/support.h"
#include "engine/app/window.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "game/dev/review.h"

namespace {

using namespace engine;

constexpr int kSettleFrames = 240, kFrames = 60;

void BM_Fill(benchmark::State& state, const std::string& screen, bool stateCache = true) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("fill bench", 720, 1280);
  bench::ScratchData data("lockup-fill-bench");
  auto engine = window ? bench::MainScene(data.dir, false, window->pixelWidth(), window->pixelHeight()) : nullptr;
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  if (!engine) return state.SkipWithError("the main scene did not load");
  lockup::ScreenReview::Start(*engine, screen);
  for (int i = 0; i < kSettleFrames; ++i) {
    window->Pump(*engine);
    engine->Frame(kSimulatedFrame);
    window->Swap();
  }
  RenderSystem& render = engine->Get<RenderSystem>();
  render.SetCountSamples(true);
  render.device().SetStateCache(stateCache);
  const double pixels = double(window->pixelWidth()) * double(window->pixelHeight());
  double samples = 0, busiest = 0, draws = 0, calls = 0, sets = 0, setRepeats = 0, binds = 0, bindRepeats = 0;
  int frames = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i, ++frames) {
      window->Pump(*engine);
      engine->Frame(kSimulatedFrame);
      window->Swap();
      const DeviceCounters& c = render.stats().device;
      samples += double(c.samplesPassed);
      busiest = std::max(busiest, double(c.samplesPassed));
      draws += c.drawCalls;
      calls += c.apiCalls;
      sets += c.uniformSets;
      setRepeats += c.uniformRepeats;
      binds += c.textureBinds;
      bindRepeats += c.textureRepeats;
    }
  }
  render.SetCountSamples(false);
  const double n = std::max(frames, 1);
  state.counters["screens"] = samples / n / pixels;
  state.counters["busiest_screens"] = busiest / pixels;
  state.counters["draws"] = draws / n;
  state.counters["gl_calls"] = calls / n;
  state.counters["uniform_sets"] = sets / n;
  state.counters["uniform_repeats"] = setRepeats / n;
  state.counters["texture_binds"] = binds / n;
  state.counters["texture_repeats"] = bindRepeats / n;
  engine->Shutdown();
}
// "game" is the first level in play: the slap fight.
BENCHMARK_CAPTURE(BM_Fill, main, std::string("main"))->Iterations(1)->Unit(benchmark::kMillisecond);
// The main screen with every uniform and binding sent, held or not (as before the state cache).
BENCHMARK_CAPTURE(BM_Fill, main_all_state_sent, std::string("main"), false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fill, slap, std::string("game"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fill, store, std::string("store"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fill, keychest, std::string("keychest"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fill, luckychest, std::string("luckychest"))->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
