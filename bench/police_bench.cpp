// The police search's busiest frame: the patrol level with its three officers all turning on the
// player with their two-fan cones (six fans), the player reaching out with both hands, the
// scanning light on and aiming whenever no cone rests on him. Headless (null devices) and in a
// window (run under Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24").
#include <benchmark/benchmark.h>

#include "bench/main_scene.h"
#include "bench/support.h"
#include "engine/app/window.h"
#include "engine/render/outline.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/testing.h"
#include "game/minigames/police/jing_cha_ctrl.h"
#include "game/minigames/police/shou_ctrl.h"
#include "game/minigames/police/ui_zhao_jing_cha.h"
#include "game/minigames/police/zhao_jing_cha_manager.h"

namespace {

using namespace engine;

int PoliceLevel(int typeId) {
  for (const lockup::Level& l : bench::LevelRows())
    if (l.type == 13 && l.typeid_ == typeId) return l.id;
  return 0;
}

// Every officer keeps noticing the player; the player looks out, aiming only while no cone rests
// on him (as a player who pulls back in time).
void KeepBusy(lockup::ZhaoJingChaManager& m) {
  bool watched = false;
  for (auto& j : m.jingChas) {
    watched |= j->isWatching;
    if (j->startWatch) continue;
    j->curProgressTime = 0;
    j->watchTime = j->turnDelay;
    j->AddProgress(0.01f);
  }
  if (!m.shou->isShen) m.shou->Shen();
  m.shou->shenTime = watched ? 1e9 : 0;
  m.shou->Rotate({2, 0});
}

std::unique_ptr<Engine> BusyEngine(const std::filesystem::path& data, bool headless, int w = 720, int h = 1280) {
  const int level = PoliceLevel(2);
  if (level <= 0) return nullptr;
  Prefs::Open(data / "prefs.db")->SetInt("CurLevel", level);
  auto e = bench::MainScene(data, headless, w, h);
  if (!e || !lockup::ZhaoJingChaManager::Instance()) return nullptr;
  for (int i = 0; i < 120; ++i) e->Frame(kSimulatedFrame);
  if (!testing::ClickWidget(*e, "Canvas/Main/BtnPlay")) return nullptr;
  for (int i = 0; i < 30; ++i) e->Frame(kSimulatedFrame);
  auto* m = lockup::ZhaoJingChaManager::Instance();
  if (!m || !m->Page()) return nullptr;
  for (int i = 0; i < 90; ++i) {
    KeepBusy(*m);
    e->Frame(kSimulatedFrame);
  }
  return e;
}

int Cones(lockup::ZhaoJingChaManager& m) {
  int n = 0;
  for (auto& j : m.jingChas) n += j->ConeShown();
  return n;
}

void BM_Police_BusiestFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-police-bench");
  auto e = BusyEngine(data.dir, true);
  if (!e) return state.SkipWithError("no police-search patrol level in the table");
  auto* m = lockup::ZhaoJingChaManager::Instance();
  for (auto _ : state) {
    KeepBusy(*m);
    e->Frame(kSimulatedFrame);
  }
  state.counters["cones"] = double(Cones(*m));
  state.counters["ended"] = double(m->IsEnd);
}
BENCHMARK(BM_Police_BusiestFrame)->Unit(benchmark::kMicrosecond);

void BM_Police_BusiestWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("police bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-police-bench");
  auto e = BusyEngine(data.dir, false, window->pixelWidth(), window->pixelHeight());
  if (!e) return state.SkipWithError("no police-search patrol level in the table");
  auto* m = lockup::ZhaoJingChaManager::Instance();
  bench::TimeWindowFrames(state, *window, *e, [m] { KeepBusy(*m); });
  state.counters["cones"] = double(Cones(*m));
  state.counters["ended"] = double(m->IsEnd);
  e->Shutdown();
}
BENCHMARK(BM_Police_BusiestWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame with every officer outlined (argument 1), beside it with the outline effect
// switched off (argument 0).
void BM_Police_WindowFrameOutlines(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("police bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-police-bench");
  auto e = BusyEngine(data.dir, false, window->pixelWidth(), window->pixelHeight());
  if (!e) return state.SkipWithError("no police-search patrol level in the table");
  auto* m = lockup::ZhaoJingChaManager::Instance();
  const bool outlined = state.range(0) != 0;
  auto* effect = m->shou->cam->object().GetComponent<PostEffectOutline>();
  if (!effect) return state.SkipWithError("the hands' camera has no outline");
  effect->SetEnabled(outlined);
  bench::TimeWindowFrames(state, *window, *e, [m, outlined] {
    KeepBusy(*m);
    for (auto& j : m->jingChas)
      if (auto* o = j->object().GetComponent<OutlineTarget>()) o->SetOutlined(outlined);
  });
  state.counters["outlined"] = double(outlined);
  e->Shutdown();
}
BENCHMARK(BM_Police_WindowFrameOutlines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
