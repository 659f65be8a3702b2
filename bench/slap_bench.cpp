// One frame of the slap fight on the main scene, headless (null render and audio devices): while
// the needle swings, and in the middle of an exchange (slap and reaction clips, hand trail,
// impact sparks, dizzy stars, banner tweens). Target: under 1 ms of CPU a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/app/app.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "game/core/global.h"
#include "game/lockup.h"
#include "game/minigames/slap/da_er_guang_manager.h"
#include "game/minigames/slap/fan_ren_ctrl.h"
#include "game/minigames/slap/left_right_pointer.h"
#include "game/minigames/slap/ui_da_er_guang.h"

namespace {

using namespace engine;

// The main scene on its first level, past the loading screen, with play pressed.
std::unique_ptr<Engine> FightEngine() {
  EngineSetup setup;
  setup.contentRoots = DefaultContentRoots();
  setup.headless = true;
  log::SetStderrEnabled(false);
  auto engine = CreateEngine(setup, lockup::Definition());
  bool ok = engine->Get<SceneManager>().LoadSceneNow("Main");
  for (int i = 0; ok && i < 240; ++i) engine->Frame(kSimulatedFrame);
  log::SetStderrEnabled(true);
  auto* global = lockup::Global::Instance();
  if (!ok || !global || !lockup::DaErGuangManager::Instance()) return nullptr;
  global->PlayGame();
  engine->Frame(kSimulatedFrame);
  auto* m = lockup::DaErGuangManager::Instance();
  if (!m->uiDaErGuang || !m->uiDaErGuang->isOpen()) return nullptr;
  return engine;
}

void BM_Slap_AimingFrame(benchmark::State& state) {
  auto engine = FightEngine();
  if (!engine) return state.SkipWithError("the slap level did not start (is row 1 of the level table a slap fight?)");
  for (auto _ : state) engine->Frame(kSimulatedFrame);
}
BENCHMARK(BM_Slap_AimingFrame)->Unit(benchmark::kMicrosecond);

// Good slaps one after another; the rival is healed before each so the fight never ends.
void BM_Slap_ExchangeFrame(benchmark::State& state) {
  auto engine = FightEngine();
  if (!engine) return state.SkipWithError("the slap level did not start (is row 1 of the level table a slap fight?)");
  auto* m = lockup::DaErGuangManager::Instance();
  for (auto _ : state) {
    if (m->isDa) {
      m->fanRens[1]->hp = 3;
      m->uiDaErGuang->lrp->Stop();
      m->uiDaErGuang->lrp->localEulerAngles.z = 20;
      m->times = 0;
      m->Da();
    }
    engine->Frame(kSimulatedFrame);
  }
}
BENCHMARK(BM_Slap_ExchangeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
