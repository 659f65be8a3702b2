// Tween costs: one frame's pass over 500 running tweens (target: at most 0.2 ms), a whole frame
// with them, and making and finishing tweens.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/setup.h"
#include "engine/tween/module.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace {

using namespace engine;

constexpr int kTweens = 500;
constexpr float kFrame = 1.0f / 60;

struct TweenScene {
  TweenScene() : engine(1) {
    InstallTween(engine, EngineSetup{});
    for (int i = 0; i < kTweens; ++i) objects.push_back(&engine.scene().CreateObject("o" + std::to_string(i)));
  }
  TweenManager& manager() { return engine.Get<TweenManager>(); }
  Engine engine;
  std::vector<SceneObject*> objects;
  std::vector<float> values = std::vector<float>(kTweens, 0);
};

// 500 local moves, looping forever so they never run out.
void BM_Update500Moves(benchmark::State& state) {
  TweenScene s;
  for (int i = 0; i < kTweens; ++i)
    Tweens::LocalMove(s.objects[i]->transform(), {float(i), 1, 2}, 1.0f + i * 0.001f)
        .SetLoops(-1, LoopType::Yoyo)
        .SetEase(Ease::OutQuad);
  TweenManager& m = s.manager();
  for (auto _ : state) m.Update(UpdateType::Normal, kFrame, kFrame);
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_Update500Moves)->Unit(benchmark::kMicrosecond);

// The mix a busy interface screen has: moves, scales, turns, value setters with update callbacks,
// and a few sequences.
void BM_Update500Mixed(benchmark::State& state) {
  TweenScene s;
  int ticks = 0;
  for (int i = 0; i < kTweens; ++i) {
    Transform& t = s.objects[i]->transform();
    switch (i % 5) {
      case 0: Tweens::LocalMove(t, {1, 2, 3}, 0.7f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine); break;
      case 1: Tweens::Scale(t, 1.1f, 0.6f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::OutBack); break;
      case 2: Tweens::LocalRotate(t, {0, 360, 0}, 1, RotateMode::LocalAxisAdd).SetLoops(-1).SetEase(Ease::Linear); break;
      case 3: {
        float* v = &s.values[size_t(i)];
        Tweens::To<float>([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.8f)
            .SetLoops(-1, LoopType::Yoyo)
            .OnUpdate([&ticks] { ++ticks; });
        break;
      }
      default:
        Tweens::NewSequence()
            .Append(Tweens::ScaleX(t, 2, 0.3f))
            .Join(Tweens::LocalMoveY(t, 1, 0.3f))
            .AppendInterval(0.2f)
            .AppendCallback([&ticks] { ++ticks; })
            .SetLoops(-1, LoopType::Yoyo);
        break;
    }
  }
  TweenManager& m = s.manager();
  for (auto _ : state) m.Update(UpdateType::Normal, kFrame, kFrame);
  benchmark::DoNotOptimize(ticks);
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_Update500Mixed)->Unit(benchmark::kMicrosecond);

// A whole engine frame with 500 running moves (scene update, phases, tween pass).
void BM_Frame500Moves(benchmark::State& state) {
  TweenScene s;
  for (int i = 0; i < kTweens; ++i)
    Tweens::LocalMove(s.objects[i]->transform(), {float(i), 1, 2}, 1).SetLoops(-1, LoopType::Yoyo);
  for (auto _ : state) s.engine.Frame(kFrame);
}
BENCHMARK(BM_Frame500Moves)->Unit(benchmark::kMicrosecond);

// Making 500 short tweens and playing them out: the pool is reused, so this is the steady cost of
// screens that start many tweens.
void BM_Make500AndFinish(benchmark::State& state) {
  TweenScene s;
  TweenManager& m = s.manager();
  for (auto _ : state) {
    for (int i = 0; i < kTweens; ++i)
      Tweens::Scale(s.objects[i]->transform(), 0.5f, 0.01f).SetEase(Ease::OutBack).SetDelay(0.0f).OnComplete([] {});
    m.Update(UpdateType::Normal, kFrame, kFrame);
  }
  state.counters["pool"] = double(m.poolSize());
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_Make500AndFinish)->Unit(benchmark::kMicrosecond);

}  // namespace
