// One frame of a dodgeball match at its busiest, on the main scene: four runners down the course,
// the thrower with the ball in hand, the aim arc redrawn from a drag, and a stream of balls in the
// air (a throw every 0.8 s, at most six balls in play). Headless, and drawn in a window (run under
// Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24"). Target: game logic under 2 ms a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support.h"
#include "engine/app/app.h"
#include "engine/app/window.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "game/dev/level_launch.h"
#include "game/lockup.h"
#include "game/minigames/dodgeball/runner.h"
#include "game/minigames/dodgeball/za_ren_manager.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// The main scene with the first throwing variant launched, run until the thrower is ready.
std::unique_ptr<Engine> MatchEngine(const fs::path& data, bool headless = true, int width = 720, int height = 1280) {
  log::SetStderrEnabled(false);
  auto engine = bench::GameEngine(data, headless, width, height);
  std::string error;
  bool ok = engine->Get<SceneManager>().LoadSceneNow("Main") && lockup::LevelLaunch::Start(*engine, "11_1", error);
  for (int i = 0; ok && i < 60 * 20; ++i) {
    engine->Frame(kSimulatedFrame);
    if (auto* m = lockup::ZaRenManager::Instance(); m && m->IsStart()) break;
  }
  log::SetStderrEnabled(true);
  auto* m = lockup::ZaRenManager::Instance();
  if (!ok || !m || !m->IsStart()) return nullptr;
  return engine;
}

// Keeps the match at its busiest: runners sent back before the far line, a wide high throw (over
// everyone's heads) whenever the arm is free, the oldest ball taken away past six.
struct Busy {
  void operator()() {
    lockup::ZaRenManager& m = *lockup::ZaRenManager::Instance();
    for (auto& r : m.aiRunners) {
      if (!r || !r->Base || r->BasePos().z < m.runDst - 2) continue;
      Vec3 back = r->BasePos();
      back.z = 1;
      r->transform().SetPosition(r->Base->transform().TransformPoint(back));
    }
    if (m.canShoot) {
      m.OnDrag({300, 250});
      m.Shoot();
      m.SetXY(m.originX, m.originY);
    }
    for (Transform* c : m.transform().children())
      if (c->object().CompareTag("LanQiu") && !c->object().destroying() &&
          std::find(balls.begin(), balls.end(), &c->object()) == balls.end())
        balls.push_back(&c->object());
    while (balls.size() > 6) {
      if (balls.front()) m.scene().Destroy(balls.front().get());
      balls.pop_front();
    }
  }
  std::deque<Ref<SceneObject>> balls;
};

void BM_Dodgeball_BusyFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-dodgeball-bench");
  auto engine = MatchEngine(data.dir);
  if (!engine) return state.SkipWithError("the dodgeball level did not start");
  Busy busy;
  for (int i = 0; i < 120; ++i) {  // the stream of balls up to strength
    busy();
    engine->Frame(kSimulatedFrame);
  }
  for (auto _ : state) {
    busy();
    engine->Frame(kSimulatedFrame);
  }
  state.counters["balls"] = double(busy.balls.size());
}
BENCHMARK(BM_Dodgeball_BusyFrame)->Unit(benchmark::kMicrosecond);

void BM_Dodgeball_BusyWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("dodgeball bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-dodgeball-bench");
  auto engine = MatchEngine(data.dir, false, window->pixelWidth(), window->pixelHeight());
  if (!engine) return state.SkipWithError("the dodgeball level did not start");
  Busy busy;
  for (int i = 0; i < 120; ++i) {
    busy();
    engine->Frame(kSimulatedFrame);
  }
  bench::TimeWindowFrames(state, *window, *engine, [&busy] { busy(); });
  engine->Shutdown();
}
BENCHMARK(BM_Dodgeball_BusyWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
