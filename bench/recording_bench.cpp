// What recording a run costs. A headless run's frame of the slap fight with and without a Recorder
// watching it (a tap every half second), the recorder's own work on a bare engine, and the state
// checksum it takes once a second over the whole main scene. Target: recording under 2 % of a
// headless frame (the frame's cost beside the bare recorder's plus a 60th of the checksum).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/main_scene.h"
#include "engine/app/recording.h"
#include "engine/core/input.h"
#include "game/flow/global.h"
#include "game/minigames/slap/da_er_guang_manager.h"

namespace {

using namespace engine;

void Tap(Engine& engine, uint64_t frame) {
  if (frame % 30 == 0) engine.Get<Input>().Push({PointerPhase::Down, 0, Vec2(360, 500)});
  if (frame % 30 == 6) engine.Get<Input>().Push({PointerPhase::Up, 0, Vec2(360, 500)});
}

// Frames with a tap every half second, recorded when range(0) is 1.
void TimeFrames(benchmark::State& state, Engine& engine, const StateView& view) {
  std::unique_ptr<Recorder> recorder;
  if (state.range(0)) recorder = std::make_unique<Recorder>(engine, Recording{}, view);
  uint64_t frame = 0;
  for (auto _ : state) {
    Tap(engine, ++frame);
    if (recorder) recorder->Frame(kSimulatedFrame);
    else engine.Frame(kSimulatedFrame);
  }
  recorder.reset();
  engine.Shutdown();
}

StateView GameState() {
  engine::GameDefinition game = lockup::Definition();
  return {game.describeState, game.botObjects};
}

// The main scene past its loading screen, set up as a headless run is: no drawing work at all.
std::unique_ptr<Engine> HeadlessRun(const std::filesystem::path& data) {
  engine::log::SetStderrEnabled(false);
  EngineSetup setup;
  setup.contentRoots = DefaultContentRoots();
  setup.dataDir = data;
  setup.host = "none";
  setup.drawHeadless = false;
  auto engine = CreateEngine(setup, lockup::Definition());
  bool ok = engine->Get<SceneManager>().LoadSceneNow("Main");
  for (int i = 0; ok && i < 240; ++i) engine->Frame(kSimulatedFrame);
  engine::log::SetStderrEnabled(true);
  return ok ? std::move(engine) : nullptr;
}

// range(0): 1 with a recorder.
void BM_Recording_SlapFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-recording-bench");
  auto engine = HeadlessRun(data.dir);
  if (!engine || !lockup::Global::Instance()) return state.SkipWithError("the main scene did not load");
  lockup::Global::Instance()->PlayGame();
  TimeFrames(state, *engine, GameState());
}
BENCHMARK(BM_Recording_SlapFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The recorder's own work a frame, on an engine with nothing in it; range(0): 1 with a recorder.
void BM_Recording_BareFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-recording-bench");
  engine::log::SetStderrEnabled(false);
  auto engine = bench::GameEngine(data.dir);
  engine::log::SetStderrEnabled(true);
  TimeFrames(state, *engine, StateView{});
}
BENCHMARK(BM_Recording_BareFrame)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// One checksum of the slap fight on the main scene (taken once a second, so a 60th of it a frame).
void BM_Recording_StateChecksum(benchmark::State& state) {
  bench::ScratchData data("lockup-recording-bench");
  auto engine = HeadlessRun(data.dir);
  if (!engine || !lockup::Global::Instance()) return state.SkipWithError("the main scene did not load");
  lockup::Global::Instance()->PlayGame();
  for (int i = 0; i < 60; ++i) engine->Frame(kSimulatedFrame);
  const StateView view = GameState();
  StateHasher hasher;  // as a recorder keeps it: the list of active objects made once
  for (auto _ : state) benchmark::DoNotOptimize(hasher.Checksum(*engine, view));
  engine->Shutdown();
}
BENCHMARK(BM_Recording_StateChecksum)->Unit(benchmark::kMicrosecond);

}  // namespace
