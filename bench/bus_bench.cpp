// The busiest frame of bus loading: Level_5_2's 120 prisoners driven into a bus by a held finger,
// on the main scene. When the bus nears bursting its passengers are put back in the yard (untimed)
// so the crowd keeps pushing. Counters split the frame: "logic" is the components' fixed updates
// (the crowd's driving), "physics" the simulation with its trigger callbacks (the boarding),
// "anim" the crowd's run cycles, "render" drawing (on the null device: culling and skinning).
// Target: physics and logic under 4 ms a frame, logic under 2 ms. Also drawn in a window (run
// under Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24"). The argument is the crowd's size: past
// the level's 120, copies of its prisoners stand in rows behind them, the whole crowd again per
// 120 more.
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
#include "engine/content/template.h"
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

// Copies of the yard's prisoners until it holds `prisoners`, each copy of the crowd behind the last.
void GrowCrowd(Engine& engine, lockup::JiCheManager& m, int prisoners) {
  const std::vector<SceneObject*> yard = m.YardPrisoners();
  if (yard.empty()) return;
  float front = yard.front()->transform().position().z, back = front;
  for (SceneObject* p : yard) {
    front = std::max(front, p->transform().position().z);
    back = std::min(back, p->transform().position().z);
  }
  const float depth = front - back + 1.0f;
  for (int k = int(yard.size()); k < prisoners; ++k) {
    const SceneObject& original = *yard[size_t(k) % yard.size()];
    SceneObject* copy = Instantiate(engine.scene(), original, &m.player->transform());
    copy->SetName("FanRenCopy" + std::to_string(k));
    const float row = float(k / int(yard.size()));
    copy->transform().SetPosition(original.transform().position() - Vec3(0, 0, depth * row));
  }
}

// The main scene on the bus level with `prisoners` in the yard (120: the level's own), play
// pressed, the first bus standing, finger down.
std::unique_ptr<Engine> YardEngine(const fs::path& data, Starts& starts, int prisoners, bool headless = true,
                                   int width = 720, int height = 1280) {
  const int level = LevelOf("Level_5_2");
  if (!level) return nullptr;
  Prefs::Open(data / "prefs.db")->SetInt("CurLevel", level);
  auto engine = bench::MainScene(data, headless, width, height);
  if (!engine) return nullptr;
  auto* global = lockup::Global::Instance();
  auto* m = lockup::JiCheManager::Instance();
  if (!global || !m) return nullptr;
  GrowCrowd(*engine, *m, prisoners);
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
  auto engine = YardEngine(data.dir, starts, int(state.range(0)));
  if (!engine) return state.SkipWithError("the bus level did not start");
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
BENCHMARK(BM_Bus_CrowdPushingFrame)->Arg(120)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

void BM_Bus_CrowdPushingWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("bus bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-bus-bench");
  Starts starts;
  auto engine = YardEngine(data.dir, starts, int(state.range(0)), false, window->pixelWidth(), window->pixelHeight());
  if (!engine) return state.SkipWithError("the bus level did not start");
  auto* m = lockup::JiCheManager::Instance();
  Split split(*engine);
  bench::TimeWindowFrames(state, *window, *engine, [m, &starts] { Refill(*m, starts); });
  split.Report(state);
  engine->Shutdown();
}
BENCHMARK(BM_Bus_CrowdPushingWindowFrame)->Arg(120)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
