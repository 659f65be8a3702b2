// The busiest frame of bus loading: Level_5_2's 120 prisoners driven into a bus by a held finger,
// on the main scene. When the bus nears bursting its passengers are put back in the yard (untimed)
// so the crowd keeps pushing. Counters split the frame: "logic" is the components' fixed updates
// (the crowd's driving), "physics" the simulation with its trigger callbacks (the boarding),
// "anim" the crowd's run cycles, "render" drawing (on the null device: culling and skinning).
// Target: physics and logic under 4 ms a frame, logic under 2 ms. Also drawn in a window (run
// under Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24").
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "bench/support.h"
#include "engine/app/app.h"
#include "engine/app/window.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/scheduler.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "game/base/data_tables.h"
#include "game/flow/global.h"
#include "game/lockup.h"
#include "game/minigames/bus/ji_che_manager.h"
#include "game/minigames/bus/qiu_che.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int LevelOf(const std::string& asset) {
  for (const lockup::Level& l : bench::LevelRows())
    if ("Level_" + std::to_string(l.type) + "_" + std::to_string(l.typeid_) == asset) return l.id;
  return 0;
}

// Where each prisoner stood at the start, to send passengers back.
using Starts = std::map<std::string, Vec3>;

// The main scene on the 120-prisoner level, play pressed, the first bus standing, finger down.
std::unique_ptr<Engine> YardEngine(const fs::path& data, Starts& starts, bool headless = true, int width = 720,
                                   int height = 1280) {
  const int level = LevelOf("Level_5_2");
  if (!level) return nullptr;
  Prefs::Open(data / "prefs.db")->SetInt("CurLevel", level);
  auto engine = bench::MainScene(data, headless, width, height);
  if (!engine) return nullptr;
  auto* global = lockup::Global::Instance();
  auto* m = lockup::JiCheManager::Instance();
  if (!global || !m) return nullptr;
  for (SceneObject* p : m->YardPrisoners()) starts[p->name()] = p->transform().position();
  global->PlayGame();
  for (int i = 0; i < 120 && !m->canMove; ++i) engine->Frame(kSimulatedFrame);
  m->PressDown();
  return m->canMove ? std::move(engine) : nullptr;
}

// Passengers back to where they stood, before the bus would burst.
void Refill(lockup::JiCheManager& m, const Starts& starts) {
  lockup::QiuChe* bus = m.CurrentBus();
  if (!bus || bus->Count() < 40) return;
  for (auto& p : bus->FanRens) {
    if (!p) continue;
    p->transform().SetParent(&m.player->transform(), true);
    p->transform().SetPosition(starts.at(p->name()));
    p->GetComponent<Rigidbody>()->SetVelocity(Vec3(0));
  }
  bus->FanRens.clear();
}

// Adds up the time of the fixed updates and of the physics phase.
struct Split {
  double logic = 0, physics = 0, animation = 0, render = 0;
  Clock::time_point mark;
  std::vector<Subscription> subs;
  explicit Split(Engine& e) {
    Scheduler& s = e.scheduler();
    auto markNow = [this] { mark = Clock::now(); };
    auto since = [this] { return std::chrono::duration<double, std::milli>(Clock::now() - mark).count(); };
    subs.push_back(s.On(Phase::Input, markNow, INT_MAX));
    subs.push_back(s.On(Phase::FixedTweens, markNow, INT_MAX));
    subs.push_back(s.On(Phase::FixedStep, [this, since] { logic += since(); }, INT_MIN));
    subs.push_back(s.On(Phase::Physics, markNow, INT_MIN));
    subs.push_back(s.On(Phase::Physics, [this, since] { physics += since(); }, INT_MAX));
    subs.push_back(s.On(Phase::Animation, markNow, INT_MIN));
    subs.push_back(s.On(Phase::Animation, [this, since] { animation += since(); }, INT_MAX));
    subs.push_back(s.On(Phase::Render, markNow, INT_MIN));
    subs.push_back(s.On(Phase::Render, [this, since] { render += since(); }, INT_MAX));
  }
  ~Split() {
    for (auto& sub : subs) sub.Dispose();
  }
  void Report(benchmark::State& state) {
    const double frames = double(state.iterations());
    state.counters["logic_ms"] = logic / frames;
    state.counters["physics_ms"] = physics / frames;
    state.counters["anim_ms"] = animation / frames;
    state.counters["render_ms"] = render / frames;
  }
};

void BM_Bus_CrowdPushingFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-bus-bench");
  Starts starts;
  auto engine = YardEngine(data.dir, starts);
  if (!engine) return state.SkipWithError("the 120-prisoner bus level did not start");
  auto* m = lockup::JiCheManager::Instance();
  Split split(*engine);
  for (auto _ : state) {
    state.PauseTiming();
    Refill(*m, starts);
    state.ResumeTiming();
    engine->Frame(kSimulatedFrame);
  }
  split.Report(state);
  state.counters["yard"] = m->YardCount();
}
BENCHMARK(BM_Bus_CrowdPushingFrame)->Unit(benchmark::kMicrosecond);

void BM_Bus_CrowdPushingWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("bus bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-bus-bench");
  Starts starts;
  auto engine = YardEngine(data.dir, starts, false, window->pixelWidth(), window->pixelHeight());
  if (!engine) return state.SkipWithError("the 120-prisoner bus level did not start");
  auto* m = lockup::JiCheManager::Instance();
  Split split(*engine);
  bench::TimeWindowFrames(state, *window, *engine, [m, &starts] { Refill(*m, starts); });
  split.Report(state);
  engine->Shutdown();
}
BENCHMARK(BM_Bus_CrowdPushingWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
