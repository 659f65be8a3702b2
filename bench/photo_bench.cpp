// One frame of the posture photo at its busiest, on the main scene: the prisoner turning from
// side to side while photos are taken one after another (the second camera drawing into a new
// small texture for two frames, the flash and sparkles, the photo flying into its slot). Headless
// (null render and audio devices) and in a window (run under Xvfb:
// xvfb-run -a -s "-screen 0 1080x1920x24"). Game logic target: under 2 ms a frame.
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
#include "game/minigames/photo/pai_zhao_manager.h"

namespace {

using namespace engine;

namespace fs = std::filesystem;

int ShuffledLevel() {
  for (const lockup::Level& l : bench::LevelRows())
    if (l.type == 7 && l.typeid_ == 2) return l.id;
  return 0;
}

std::unique_ptr<Engine> PhotoEngine(const fs::path& data, bool headless = true, int width = 720, int height = 1280) {
  const int level = ShuffledLevel();
  if (!level) return nullptr;
  Prefs::Open(data / "prefs.db")->SetInt("CurLevel", level);
  auto engine = bench::MainScene(data, headless, width, height);
  auto* global = lockup::Global::Instance();
  if (!engine || !global || !lockup::PaiZhaoManager::Instance()) return nullptr;
  global->PlayGame();
  engine->Frame(kSimulatedFrame);
  return engine;
}

// A turn and a photo every second, and never the third photo: the count of photos taken goes
// back to one after the second, so slots 1 and 2 take turns and the game never ends.
struct Busy {
  int frame = 0;
  void operator()() {
    auto* m = lockup::PaiZhaoManager::Instance();
    if (++frame % 30 != 0) return;
    if ((frame / 30) % 2) {
      if (m->curDir < 1) m->TurnRight(); else m->TurnLeft();
    } else {
      if (m->index >= 2) m->index = 1;
      m->PaiZhao();
      if (m->renderTextures.size() > 4) m->renderTextures.erase(m->renderTextures.begin());
    }
  }
};

void BM_Photo_PosingFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-photo-bench");
  auto engine = PhotoEngine(data.dir);
  if (!engine) return state.SkipWithError("the shuffled photo level did not start");
  Busy busy;
  for (auto _ : state) {
    busy();
    engine->Frame(kSimulatedFrame);
  }
  if (lockup::PaiZhaoManager::Instance()->GameOver()) state.SkipWithError("the game ended during the run");
}
BENCHMARK(BM_Photo_PosingFrame)->Unit(benchmark::kMicrosecond);

void BM_Photo_PosingWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("photo bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-photo-bench");
  auto engine = PhotoEngine(data.dir, false, window->pixelWidth(), window->pixelHeight());
  if (!engine) return state.SkipWithError("the shuffled photo level did not start");
  Busy busy;
  bench::TimeWindowFrames(state, *window, *engine, [&busy] { busy(); });
  engine->Shutdown();
}
BENCHMARK(BM_Photo_PosingWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
