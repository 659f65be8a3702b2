/*
 * Shared setup for the content tests. ContentEngine installs the content module over a given
 * folder and registers two component types, so that JSON written to that folder can build them.
 * Sample holds one registered member for each kind of value the tests load, and its methods leave
 * traces in `calls` and `count`. Tracker writes to a log shared by its instances, which a test
 * points at its own vector first.
 */
#pragma once
// Test helpers: a scratch content folder, an engine with content installed, and sample components.

#include <gtest/gtest.h>

#include <string>

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/log.h"
#include "engine/testing/support.h"

namespace engine::testing {

enum class Mood { Calm, Angry, Sleepy };
}  // namespace engine::testing

template <>
struct engine::EnumNames<engine::testing::Mood> {
  // The order must follow the enum: content may give a number as well as a name, so 1 and "Angry"
  // have to mean the same value.
  static constexpr std::array<std::string_view, 3> kNames{"Calm", "Angry", "Sleepy"};
};

namespace engine::testing {
}  // namespace engine::testing

namespace engine::testing {

struct Waypoint {
  Vec3 at{0, 0, 0};
  float wait = 0;
  Ref<SceneObject> marker;
  // The names given here are the keys an entry of `path` may hold; another key, such as "speed",
  // is reported as an unknown field.
  static void Reflect(StructFields<Waypoint>& f) {
    f("at", &Waypoint::at);
    f("wait", &Waypoint::wait);
    f("marker", &Waypoint::marker);
  }
};

struct Sample : Component {
  LOCKUP_COMPONENT(Sample)
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Vec3 offset{0, 0, 0};
  Quat turn{1, 0, 0, 0};
  Color tint;
  Curve curve;
  Mood mood = Mood::Calm;
  std::vector<int> numbers;
  std::vector<Waypoint> path;
  Ref<SceneObject> target;
  Ref<Sample> peer;
  std::vector<Ref<Sample>> peers;
  Asset<TextAsset> notes;

  // Not registered as a field, so content cannot set it and it shows only what was called.
  std::vector<std::string> calls;
  void Ping() { calls.push_back("Ping"); }
  void Say(const std::string& s) { calls.push_back("Say:" + s); }
  void Add(int n) { count += n; }
  static void Register(TypeRegistry& r) {
    r.Register<Sample>()
        .Field("flag", &Sample::flag)
        .Field("count", &Sample::count)
        .Field("speed", &Sample::speed)
        .Field("label", &Sample::label)
        .Field("offset", &Sample::offset)
        .Field("turn", &Sample::turn)
        .Field("tint", &Sample::tint)
        .Field("curve", &Sample::curve)
        .Field("mood", &Sample::mood)
        .Field("numbers", &Sample::numbers)
        .Field("path", &Sample::path)
        .Field("target", &Sample::target)
        .Field("peer", &Sample::peer)
        .Field("peers", &Sample::peers)
        .Field("notes", &Sample::notes)
        .Method("Ping", &Sample::Ping)
        .Method("Say", &Sample::Say)
        .Method("Add", &Sample::Add);
  }
};

// Records the order of Awake and Start across a hierarchy.
struct Tracker : Component {
  LOCKUP_COMPONENT(Tracker)
 public:
  // Null turns recording off. The pointer outlives a test, so a test that sets it to a local
  // vector must put null back.
  static inline std::vector<std::string>* log = nullptr;
  Ref<Tracker> other;

 protected:
  void Awake() override {
    // The suffix shows whether the reference was already set when Awake ran.
    if (log) log->push_back(name() + ".Awake" + (other ? "(other set)" : ""));
  }
  void Start() override {
    if (log) log->push_back(name() + ".Start");
  }
};

struct ContentEngine {
  // InstallContent has to come first, because registry() looks up a subsystem on the engine.
  explicit ContentEngine(const std::filesystem::path& root) : engine(7) {
    InstallContent(engine, {root});
    Sample::Register(registry());
    registry().Register<Tracker>().Field("other", &Tracker::other);
  }
  TypeRegistry& registry() { return engine.Get<TypeRegistry>(); }
  Resources& resources() { return engine.Get<Resources>(); }
  Engine engine;
};

}  // namespace engine::testing
