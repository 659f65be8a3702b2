// Physics step costs: 150 rigid bodies (boxes, balls and capsules) in a walled yard, one step at a
// time, while they pile up and once they have settled into one heap.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/content/template.h"
#include "engine/core/scene.h"
#include "engine/core/setup.h"
#include "engine/physics/collider.h"
#include "engine/physics/module.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace engine;

struct Yard {
  Engine engine{1};
  PhysicsWorld* world = nullptr;
  std::vector<Rigidbody*> bodies;

  explicit Yard(int count) {
    InstallContent(engine, {});
    InstallPhysics(engine, EngineSetup{});
    world = &engine.Get<PhysicsWorld>();
    const float half = 5;
    Static(Vec3(0, -0.5f, 0), Vec3(2 * half + 2, 1, 2 * half + 2));
    Static(Vec3(-half - 0.25f, 1.5f, 0), Vec3(0.5f, 3, 2 * half));
    Static(Vec3(half + 0.25f, 1.5f, 0), Vec3(0.5f, 3, 2 * half));
    Static(Vec3(0, 1.5f, -half - 0.25f), Vec3(2 * half, 3, 0.5f));
    Static(Vec3(0, 1.5f, half + 0.25f), Vec3(2 * half, 3, 0.5f));
    for (int i = 0; i < count; ++i) {
      int x = i % 6, z = (i / 6) % 6, y = i / 36;
      SceneObject& o = engine.scene().CreateObject("Body");
      o.transform().SetPosition(Vec3(float(x) * 1.5f - 3.75f, 0.6f + float(y) * 1.1f, float(z) * 1.5f - 3.75f));
      o.transform().SetEulerAngles(Vec3(float(i * 13 % 40), float(i * 31 % 90), float(i * 7 % 30)));
      switch (i % 3) {
        case 0: o.AddComponent<BoxCollider>()->size = Vec3(0.6f); break;
        case 1: o.AddComponent<SphereCollider>()->radius = 0.3f; break;
        default: {
          auto* c = o.AddComponent<CapsuleCollider>();
          c->radius = 0.2f;
          c->height = 0.8f;
        }
      }
      bodies.push_back(o.AddComponent<Rigidbody>());
    }
    world->SyncTransforms();
  }

  void Static(const Vec3& at, const Vec3& size) {
    SceneObject& o = engine.scene().CreateObject("Static");
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider>()->size = size;
  }

  double Awake() const {
    int n = 0;
    for (Rigidbody* rb : bodies) n += !rb->isSleeping();
    return n;
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) world->Step(float(Clock::kFixedStep));
  }
};

// Steps 20..80 after the drop: every body awake, most of them in contact.
void BM_Physics150BodiesPiling(benchmark::State& state) {
  std::unique_ptr<Yard> yard;
  int timed = 0;
  for (auto _ : state) {
    if (!yard || timed == 60) {
      state.PauseTiming();
      yard.reset();
      yard = std::make_unique<Yard>(150);
      yard->Steps(20);
      timed = 0;
      state.ResumeTiming();
    }
    yard->world->Step(float(Clock::kFixedStep));
    ++timed;
  }
}
BENCHMARK(BM_Physics150BodiesPiling)->Unit(benchmark::kMicrosecond);

// The same yard ten seconds on: one heap in which every body touches others. The balls and
// capsules still roll, so the heap stays awake (the "awake" counter): the dearest steady case.
void BM_Physics150BodiesSettled(benchmark::State& state) {
  Yard yard(150);
  yard.Steps(500);
  for (auto _ : state) yard.world->Step(float(Clock::kFixedStep));
  state.counters["awake"] = yard.Awake();
}
BENCHMARK(BM_Physics150BodiesSettled)->Unit(benchmark::kMicrosecond);

// A full engine frame with one fixed step, while the bodies pile up.
void BM_Physics150BodiesFrame(benchmark::State& state) {
  std::unique_ptr<Yard> yard;
  int timed = 0;
  for (auto _ : state) {
    if (!yard || timed == 60) {
      state.PauseTiming();
      yard.reset();
      yard = std::make_unique<Yard>(150);
      yard->Steps(20);
      timed = 0;
      state.ResumeTiming();
    }
    yard->engine.Frame(Clock::kFixedStep);
    ++timed;
  }
}
BENCHMARK(BM_Physics150BodiesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
