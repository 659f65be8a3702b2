// One frame of the duel at its busiest: three attackers of one wave with their objects in flight
// on bent lines, the defender leaning, trails drawn, timers and tweens running. Headless (null
// render and audio devices), and drawn in a window (run under Xvfb). Target: game logic under 2 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/support.h"
#include "engine/app/app.h"
#include "engine/app/window.h"
#include "engine/content/scene_manager.h"
#include "engine/content/template.h"
#include "engine/core/log.h"
#include "game/flow/global.h"
#include "game/lockup.h"
#include "game/minigames/duel/attacker.h"
#include "game/minigames/duel/defender.h"
#include "game/minigames/duel/duo_zi_dan_manager.h"
#include "game/minigames/duel/weapon.h"

namespace {

using namespace engine;

namespace fs = std::filesystem;

// The duel with two attackers a wave, a third copied in beside them, play pressed.
std::unique_ptr<Engine> DuelEngine(const fs::path& data, bool headless = true, int width = 720, int height = 1280) {
  auto engine =
      bench::MainScene(data, headless, width, height, [] { lockup::Global::levelAsset = std::pair{3, 3}; });
  lockup::Global::levelAsset.reset();
  auto* global = lockup::Global::Instance();
  auto* m = lockup::DuoZiDanManager::Instance();
  if (!engine || !global || !m || m->attackers.size() < 2) return nullptr;
  SceneObject& first = m->attackers[0]->object();
  SceneObject* third = Instantiate(engine->scene(), first, first.transform().parent());
  if (!third) return nullptr;
  third->transform().SetPosition(first.transform().position() + Vec3(1.6f, 0, 0.6f));
  m->attackers.push_back(third->GetComponent<lockup::Attacker>());
  m->curAttackers = m->attackers;
  global->PlayGame();
  engine->Frame(kSimulatedFrame);
  return engine;
}

// Keeps the wave going: an object that flew past (or hit) is thrown again at once, the defender
// gets up again and keeps leaning from side to side.
void KeepThrowing(lockup::DuoZiDanManager& m, int frame) {
  lockup::Defender& d = *m.defender;
  if (d.IsDead()) d.Revert();
  m.isEnd = false;
  m.canFanJi = false;
  d.isReady = false;
  d.tx = (frame / 40) % 2 ? 0.0f : 1.0f;
  for (auto& a : m.curAttackers)
    if (a && (!a->weapon || a->weapon->IsComplete())) a->StartAttack();
}

bool Flying(lockup::DuoZiDanManager& m) {
  int flying = 0;
  for (auto& a : m.curAttackers)
    if (a && a->weapon && a->weapon->isAttack) ++flying;
  return flying == 3;
}

void WarmUp(Engine& engine, lockup::DuoZiDanManager& m) {
  for (int i = 0; i < 600 && !Flying(m); ++i) {
    KeepThrowing(m, i);
    engine.Frame(kSimulatedFrame);
  }
}

void BM_Duel_ThreeInFlightFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-duel-bench");
  auto engine = DuelEngine(data.dir);
  if (!engine) return state.SkipWithError("the duel level Level_3_3 did not start");
  auto* m = lockup::DuoZiDanManager::Instance();
  WarmUp(*engine, *m);
  if (!Flying(*m)) return state.SkipWithError("the three objects never flew together");
  int frame = 0;
  for (auto _ : state) {
    KeepThrowing(*m, frame++);
    engine->Frame(kSimulatedFrame);
  }
}
BENCHMARK(BM_Duel_ThreeInFlightFrame)->Unit(benchmark::kMicrosecond);

void BM_Duel_ThreeInFlightWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("duel bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-duel-bench");
  auto engine = DuelEngine(data.dir, false, window->pixelWidth(), window->pixelHeight());
  if (!engine) return state.SkipWithError("the duel level Level_3_3 did not start");
  auto* m = lockup::DuoZiDanManager::Instance();
  WarmUp(*engine, *m);
  int frame = 0;
  bench::TimeWindowFrames(state, *window, *engine, [m, &frame] { KeepThrowing(*m, frame++); });
  engine->Shutdown();
}
BENCHMARK(BM_Duel_ThreeInFlightWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
