// Skeletal animation: ten humanoid rigs, each blending walk and run in the locomotion blend
// tree while cross-fading into the cheer, evaluated for one frame. Target: at most 0.2 ms.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/module.h"
#include "engine/content/template.h"
#include "engine/core/setup.h"

namespace {

using namespace engine;

constexpr int kCharacters = 10;

struct Crowd {
  Crowd() : engine(11) {
    InstallContent(engine, {std::filesystem::path(__FILE__).parent_path().parent_path() / "content"});
    InstallAnimation(engine, EngineSetup{});
    auto rig = engine.Get<Resources>().Load<Template>("Rigs/Humanoid");
    if (!rig) return;
    for (int i = 0; i < kCharacters; ++i) {
      SceneObject* o = Instantiate(engine.scene(), *rig, Vec3(float(i), 0, 0), Quat(1, 0, 0, 0));
      Animator* a = o->GetComponent<Animator>();
      a->SetFloat("Speed", 2.5f + 0.1f * float(i));  // between walk and run
      a->Evaluate(0.1f * float(i));                 // out of step with each other
      animators.push_back(a);
    }
    StartFades();
  }
  // A fade long enough to last the whole run: both sides are sampled every frame.
  void StartFades() {
    for (Animator* a : animators) {
      a->Play("Locomotion", 0, 0.3f);
      a->CrossFade("Win", 1e6f);
    }
  }
  bool ready() const { return animators.size() == kCharacters && animators[0]->IsInTransition(); }
  Engine engine;
  std::vector<Animator*> animators;
};

void BM_AnimateTenCharacters(benchmark::State& state) {
  Crowd crowd;
  if (!crowd.ready()) {
    state.SkipWithError("Rigs/Humanoid did not load");
    return;
  }
  for (auto _ : state)
    for (Animator* a : crowd.animators) a->Evaluate(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_AnimateTenCharacters)->Unit(benchmark::kMicrosecond);

// The same through the frame loop, with the world matrices of every bone brought up to date
// afterwards, as drawing them would.
void BM_FrameWithTenCharactersAndWorldMatrices(benchmark::State& state) {
  Crowd crowd;
  if (!crowd.ready()) {
    state.SkipWithError("Rigs/Humanoid did not load");
    return;
  }
  std::vector<Transform*> bones;
  std::function<void(Transform&)> collect = [&](Transform& t) {
    bones.push_back(&t);
    for (Transform* c : t.children()) collect(*c);
  };
  for (Animator* a : crowd.animators) collect(a->transform());
  for (auto _ : state) {
    crowd.engine.Frame(1.0 / 60);
    for (Transform* t : bones) benchmark::DoNotOptimize(t->localToWorld());
  }
  state.counters["transforms"] = double(bones.size());
}
BENCHMARK(BM_FrameWithTenCharactersAndWorldMatrices)->Unit(benchmark::kMicrosecond);

}  // namespace
