// The money throw's busiest frame: the level with two officers, both looking with their cones
// open (two occluded fans each, so four depth renders a frame in a window), the player leaning
// out and aiming over three inmates, the money bundle in flight. Headless (null devices: the
// depth cameras never render) and in a window (run under Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24").
#include <benchmark/benchmark.h>

#include "bench/money_rig.h"
#include "bench/support.h"
#include "engine/app/window.h"
#include "game/minigames/money/jing_cha_controller.h"
#include "game/minigames/money/player_ctrl.h"
#include "game/minigames/money/yu_you_ctrl.h"

namespace {

using namespace engine;

// Both officers stop and look; once looking they hold their first step; the player aims; the
// bundle is thrown again whenever it has landed.
void KeepBusy(lockup::ZhaoYuYouManager& m) {
  for (auto& j : m.jingChas) {
    if (j->currState != lockup::State::observe && j->timeDataArr[size_t(j->timeDataIndex)].idleTime > 0) j->timer = 1e6f;
    else if (!j->isViewAreaShowUp) j->timer = 0;
  }
  m.player->isShen = true;
  m.player->shenTime = 0;
  if (!m.player->isThrowMoney || m.player->cashFlyTimer > m.player->cashFlyTime) m.player->ShootMoney(*m.yuYous.back());
}

std::unique_ptr<Engine> BusyEngine(const std::filesystem::path& data, bool headless, int w = 720, int h = 1280) {
  auto e = bench::MoneyEngine(data, bench::MoneyLevel(1), headless, w, h);
  if (!e) return nullptr;
  auto* m = lockup::ZhaoYuYouManager::Instance();
  for (int i = 0; i < 120; ++i) {
    KeepBusy(*m);
    e->Frame(kSimulatedFrame);
  }
  return e;
}

void BM_Money_BusiestFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-money-bench");
  auto e = BusyEngine(data.dir, true);
  if (!e) return state.SkipWithError("no second money-throw level in the table");
  auto* m = lockup::ZhaoYuYouManager::Instance();
  for (auto _ : state) {
    KeepBusy(*m);
    e->Frame(kSimulatedFrame);
  }
  state.counters["looking"] = double(m->jingChas[0]->IsLooking() + m->jingChas[1]->IsLooking());
}
BENCHMARK(BM_Money_BusiestFrame)->Unit(benchmark::kMicrosecond);

void BM_Money_BusiestWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("money bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-money-bench");
  auto e = BusyEngine(data.dir, false, window->pixelWidth(), window->pixelHeight());
  if (!e) return state.SkipWithError("no second money-throw level in the table");
  auto* m = lockup::ZhaoYuYouManager::Instance();
  bench::TimeWindowFrames(state, *window, *e, [m] { KeepBusy(*m); });
  state.counters["looking"] = double(m->jingChas[0]->IsLooking() + m->jingChas[1]->IsLooking());
  e->Shutdown();
}
BENCHMARK(BM_Money_BusiestWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
