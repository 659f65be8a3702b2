// Scene-object and template costs: building and destroying instances, and a frame of a busy scene.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/content/registry.h"
#include "engine/content/template.h"

namespace {

using namespace engine;

// The workload component: speed is a turn per second, so with the default 90 a frame of 1/60 s
// adds 1.5.
struct Spin : Component {
  LOCKUP_COMPONENT(Spin)
 public:
  float speed = 90;
  // Update never reads it; it is here so that instances have an object reference to fill in.
  Ref<SceneObject> pivot;

 protected:
  void Update() override { transform().Rotate({0, speed * engine().clock().deltaTime(), 0}); }
};

// A 200-object template: 20 branches of 10, each object with a component and a reference.
nlohmann::json MakeTemplate() {
  nlohmann::json root = {{"name", "Root"}, {"children", nlohmann::json::array()}};
  for (int b = 0; b < 20; ++b) {
    nlohmann::json branch = {{"name", "B" + std::to_string(b)}, {"position", {b, 0, 0}}};
    // Walks down the chain inside the local branch, which is copied into root only once all nine
    // levels hang from it.
    nlohmann::json* at = &branch;
    std::string path = "B" + std::to_string(b);
    for (int d = 0; d < 9; ++d) {
      std::string name = "N" + std::to_string(d);
      // Grows with depth: for b = 3, d = 1 it is "B3/N0/N1", the path of the very object being
      // added, so each pivot names its own object.
      path += "/" + name;
      (*at)["children"] = nlohmann::json::array({{{"name", name},
                                                  {"position", {0, 1, 0}},
                                                  {"components", {{{"type", "Spin"}, {"speed", d * 10}, {"pivot", {{"ref", path}}}}}}}});
      at = &(*at)["children"][0];
    }
    root["children"].push_back(branch);
  }
  root["components"] = {{{"type", "Spin"}}};
  return root;
}

struct World {
  World() : engine(1) {
    InstallContent(engine, {});
    // Must come before any Instantiate of the template, whose JSON names the type and both fields
    // by these strings.
    engine.Get<TypeRegistry>().Register<Spin>().Field("speed", &Spin::speed).Field("pivot", &Spin::pivot);
  }
  Engine engine;
};

void BM_InstantiateAndDestroy200(benchmark::State& state) {
  World w;
  Template tpl;
  tpl.file = "bench";
  tpl.root = std::make_unique<nlohmann::json>(MakeTemplate());
  for (auto _ : state) {
    SceneObject* o = Instantiate(w.engine.scene(), tpl);
    w.engine.scene().Destroy(o);
    // Flushed in every iteration, so the teardown is timed along with the build.
    w.engine.scene().FlushDestroyed();
  }
  // The root plus 20 branches of 1 + 9 objects.
  state.counters["objects"] = 201;
}
BENCHMARK(BM_InstantiateAndDestroy200)->Unit(benchmark::kMicrosecond);

void BM_CopyLive200(benchmark::State& state) {
  World w;
  Template tpl;
  tpl.file = "bench";
  tpl.root = std::make_unique<nlohmann::json>(MakeTemplate());
  // Built once outside the timing; the loop then copies this live object instead of reading the
  // JSON.
  SceneObject* original = Instantiate(w.engine.scene(), tpl);
  for (auto _ : state) {
    SceneObject* o = Instantiate(w.engine.scene(), *original);
    w.engine.scene().Destroy(o);
    w.engine.scene().FlushDestroyed();
  }
}
BENCHMARK(BM_CopyLive200)->Unit(benchmark::kMicrosecond);

void BM_Frame1000Updating(benchmark::State& state) {
  World w;
  for (int i = 0; i < 1000; ++i) w.engine.scene().CreateObject("o" + std::to_string(i)).AddComponent<Spin>();
  // One untimed frame first, keeping first-frame work out of the figure.
  w.engine.Frame(1.0 / 60);
  for (auto _ : state) w.engine.Frame(1.0 / 60);
}
BENCHMARK(BM_Frame1000Updating)->Unit(benchmark::kMicrosecond);

}  // namespace
