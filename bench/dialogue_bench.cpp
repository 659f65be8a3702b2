// The interrogation's busiest frame on the main scene: the interrogator's line typing itself out
// while both answer buttons pop in, the hint pulses and the interrogator plays a look (a new
// line every second, so the frame never settles). Headless (game logic, target under 2 ms) and
// drawn in a window (run under Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24").
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/main_scene.h"
#include "bench/support.h"
#include "engine/app/window.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/testing.h"
#include "game/flow/global.h"
#include "game/minigames/dialogue/dui_hua_manager.h"
#include "game/minigames/dialogue/shen_xun_guan.h"
#include "game/minigames/dialogue/ui_dui_hua.h"
#include "game/screens/ui_manager.h"

namespace {

using namespace engine;

int FirstDialogueLevel() {
  for (const lockup::Level& l : bench::LevelRows())
    if (l.type == 2) return l.id;
  return 0;
}

std::unique_ptr<Engine> DialogueEngine(const std::filesystem::path& data, bool headless, int width = 720,
                                       int height = 1280) {
  const int level = FirstDialogueLevel();
  if (level <= 0) return nullptr;
  Prefs::Open(data / "prefs.db")->SetInt("CurLevel", level);
  auto e = bench::MainScene(data, headless, width, height);
  if (!e || !lockup::DuiHuaManager::Instance()) return nullptr;
  for (int i = 0; i < 120; ++i) e->Frame(kSimulatedFrame);
  if (!testing::ClickWidget(*e, "Canvas/Main/BtnPlay")) return nullptr;
  for (int i = 0; i < 30; ++i) e->Frame(kSimulatedFrame);
  auto* ui = lockup::UIManager::Instance();
  return ui && ui->uiDuiHua && ui->uiDuiHua->isOpen() ? std::move(e) : nullptr;
}

// Every 60 frames the current line is asked afresh: typing, buttons popping in, a look.
struct Asking {
  int frame = 0;
  void operator()() {
    if (frame++ % 60) return;
    auto* m = lockup::DuiHuaManager::Instance();
    auto* page = dynamic_cast<lockup::UIDuiHua*>(lockup::UIManager::Instance()->uiDuiHua.get());
    page->InitQA(m->curQuestion.get(), m->curAnswer1.get(), m->curAnswer2.get());
    page->ShowHint();
    m->shenXunGuan->Look();
  }
};

void BM_Dialogue_AskingFrame(benchmark::State& state) {
  bench::ScratchData data("lockup-dialogue-bench");
  auto e = DialogueEngine(data.dir, true);
  if (!e) return state.SkipWithError("the dialogue level did not start (does the table hold a type 2 row?)");
  Asking ask;
  for (auto _ : state) {
    ask();
    e->Frame(kSimulatedFrame);
  }
}
BENCHMARK(BM_Dialogue_AskingFrame)->Unit(benchmark::kMicrosecond);

void BM_Dialogue_AskingWindowFrame(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto window = Window::Open("dialogue bench", 720, 1280);
  log::SetStderrEnabled(true);
  if (!window) return state.SkipWithError("no display (run under xvfb-run)");
  bench::ScratchData data("lockup-dialogue-bench");
  auto e = DialogueEngine(data.dir, false, window->pixelWidth(), window->pixelHeight());
  if (!e) return state.SkipWithError("the dialogue level did not start (does the table hold a type 2 row?)");
  Asking ask;
  bench::TimeWindowFrames(state, *window, *e, [&ask] { ask(); });
  e->Shutdown();
}
BENCHMARK(BM_Dialogue_AskingWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
