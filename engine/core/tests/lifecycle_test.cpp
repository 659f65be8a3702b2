/*
 * Hook order is checked by recording: Recorder components append a line per hook to a log, and
 * tests compare that log with the exact sequence expected. Creating, activating and destroying
 * objects is mixed with hand-driven frames to show which hooks run at once and which wait for a
 * frame. The log is declared before the engine, because destroying the engine still runs hooks
 * that write to it. Hooks that don't matter to a test are filtered out with Without.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

using namespace engine;

namespace {

// Records every hook as "<object>.<Hook>".
struct Recorder : Component {
  LOCKUP_COMPONENT(Recorder)
 public:
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  // Lets a test act from inside a hook, such as creating or destroying objects in the middle of a
  // frame.
  std::function<void()> onAwake, onStart, onUpdate, onDestroy;

 protected:
  void Awake() override { Note("Awake"); if (onAwake) onAwake(); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); if (onStart) onStart(); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); if (onUpdate) onUpdate(); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); if (onDestroy) onDestroy(); }
  void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Blur"); }
  void OnApplicationQuit() override { Note("Quit"); }

 private:
  void Note(const char* hook) { log_->push_back(name() + "." + hook); }
  std::vector<std::string>* log_;
};

using Log = std::vector<std::string>;
constexpr double kFrame = 0.01;  // shorter than a fixed step, so fixed updates are sparse

Log Without(const Log& log, std::initializer_list<std::string> hooks) {
  Log out;
  for (auto& line : log) {
    bool drop = false;
    // The dot makes the whole hook name match: dropping "Update" leaves "o.FixedUpdate" and
    // "o.LateUpdate" in place.
    for (auto& h : hooks) drop |= line.ends_with("." + h);
    if (!drop) out.push_back(line);
  }
  return out;
}

}  // namespace

TEST(Lifecycle, WholeHierarchyAwakesBeforeAnyStart) {
  Log log;  // outlives the engine, whose shutdown still records
  Engine e;
  auto& root = e.scene().BeginConstruction("root");
  // The child is made the ordinary way, yet stays silent, because activeInHierarchy finds the root
  // above it still under construction.
  auto& child = e.scene().CreateObject("child", &root.transform());
  root.AddComponent<Recorder>(&log);
  child.AddComponent<Recorder>(&log);
  EXPECT_TRUE(log.empty()) << "no hooks while the tree is being built";
  e.scene().FinishConstruction(root);
  // Awake and OnEnable run as a pair per object, parent first, so the root is already enabled when
  // the child awakes.
  EXPECT_EQ(log, (Log{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));
  log.clear();
  e.Frame(kFrame);
  EXPECT_EQ(Without(log, {"FixedUpdate"}),
            (Log{"root.Start", "child.Start", "root.Update", "child.Update", "root.LateUpdate",
                 "child.LateUpdate"}));
}

TEST(Lifecycle, StartRunsOnceBeforeFirstUpdateEvenForComponentsMadeMidFrame) {
  Log log;  // outlives the engine, whose shutdown still records
  Engine e;
  auto& a = e.scene().CreateObject("a");
  auto* rec = a.AddComponent<Recorder>(&log);
  bool spawned = false;
  rec->onUpdate = [&] {
    // Without this guard the second frame would spawn another object and add its hooks to the log.
    if (spawned) return;
    spawned = true;
    e.scene().CreateObject("b").AddComponent<Recorder>(&log);
  };
  e.Frame(kFrame);
  e.Frame(kFrame);
  // b awakes inside a's Update, but gets neither Update nor LateUpdate in that frame. Its Start
  // comes in the second frame, ahead of the updates of both objects.
  Log expected{"a.Awake", "a.OnEnable", "a.Start",  "a.Update", "b.Awake",  "b.OnEnable",
               "a.LateUpdate",          "b.Start",  "a.Update", "b.Update", "a.LateUpdate",
               "b.LateUpdate"};
  EXPECT_EQ(Without(log, {"FixedUpdate"}), expected);
}

TEST(Lifecycle, InactiveObjectGetsPendingHooksWhenActivated) {
  Log log;  // outlives the engine, whose shutdown still records
  Engine e;
  auto& o = e.scene().CreateObject("o");
  // Must come before AddComponent, since attaching to an active object runs Awake and OnEnable
  // right away.
  o.SetActive(false);
  o.AddComponent<Recorder>(&log);
  e.Frame(kFrame);
  EXPECT_TRUE(log.empty());
  o.SetActive(true);
  EXPECT_EQ(log, (Log{"o.Awake", "o.OnEnable"}));
  // Switching off and on before the first frame repeats OnDisable and OnEnable, but Awake is not
  // repeated and Start still runs just once.
  o.SetActive(false);
  o.SetActive(true);
  e.Frame(kFrame);
  EXPECT_EQ(Without(log, {"FixedUpdate", "Update", "LateUpdate"}),
            (Log{"o.Awake", "o.OnEnable", "o.OnDisable", "o.OnEnable", "o.Start"}));
}

TEST(Lifecycle, DisabledComponentAwakesButWaitsForEnable) {
  Log log;  // outlives the engine, whose shutdown still records
  Engine e;
  auto& o = e.scene().BeginConstruction("o");
  auto* rec = o.AddComponent<Recorder>(&log);
  // Disabled while still under construction, so the component has had no OnEnable before the tree
  // comes alive.
  rec->SetEnabled(false);
  e.scene().FinishConstruction(o);
  e.Frame(kFrame);
  // Compared unfiltered: a disabled component gets Awake, but no Start and no updates of its own.
  EXPECT_EQ(log, (Log{"o.Awake"}));
  rec->SetEnabled(true);
  e.Frame(kFrame);
  EXPECT_EQ(Without(log, {"FixedUpdate"}),
            (Log{"o.Awake", "o.OnEnable", "o.Start", "o.Update", "o.LateUpdate"}));
}

TEST(Lifecycle, ParentDeactivationDisablesChildrenAndDestroyRunsHooks) {
  Log log;  // outlives the engine, whose shutdown still records
  Engine e;
  auto& p = e.scene().CreateObject("p");
  auto& c = e.scene().CreateObject("c", &p.transform());
  c.AddComponent<Recorder>(&log);
  p.SetActive(false);
  p.SetActive(true);
  // Only p is named, yet c gets OnDisable and then OnDestroy, because the whole tree goes. Both
  // hooks come during the next Frame, as destruction is deferred.
  e.scene().Destroy(&p);
  e.Frame(kFrame);
  EXPECT_EQ(Without(log, {"FixedUpdate", "Update", "LateUpdate", "Start"}),
            (Log{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable", "c.OnDisable", "c.OnDestroy"}));
}

// OnDestroy is paired with Awake: a component that never awoke is removed without either.
TEST(Lifecycle, NeverActivatedObjectGetsNoDestroyHook) {
  Log log;  // outlives the engine, whose shutdown still records
  Engine e;
  auto& o = e.scene().CreateObject("o");
  o.SetActive(false);
  o.AddComponent<Recorder>(&log);
  e.scene().Destroy(&o);
  e.Frame(kFrame);
  EXPECT_TRUE(log.empty());
}

TEST(Lifecycle, DestroyHookMayDestroyMoreInTheSameFrame) {
  Log log;  // outlives the engine, whose shutdown still records
  Engine e;
  auto& a = e.scene().CreateObject("a");
  auto& b = e.scene().CreateObject("b");
  Ref<SceneObject> bRef(&b);
  // The hook runs while destroyed objects are being flushed, so b joins the queue during the flush
  // and must still go in that same pass. The Ref reads as empty once b is gone, which the test
  // checks afterwards.
  a.AddComponent<Recorder>(&log)->onDestroy = [&] { e.scene().Destroy(bRef.get()); };
  b.AddComponent<Recorder>(&log);
  e.scene().Destroy(&a);
  e.Frame(kFrame);
  EXPECT_FALSE(bRef);
  EXPECT_EQ(e.scene().objectCount(), 0u);
}

TEST(Lifecycle, FocusAndQuitReachLiveComponents) {
  Log log;
  {
    Engine e;
    e.scene().CreateObject("o").AddComponent<Recorder>(&log);
    e.SetFocus(false);
    e.SetFocus(false);  // no repeat without a change
    // Focus starts out as true, so the first call with false was a change and this one is the
    // second.
    e.SetFocus(true);
  }
  // The inner scope has ended, so the engine's shutdown is in the log: Quit comes first, while the
  // component is still live, then OnDisable and OnDestroy. Start is absent because no frame ran.
  EXPECT_EQ(log, (Log{"o.Awake", "o.OnEnable", "o.Blur", "o.Focus", "o.Quit", "o.OnDisable",
                      "o.OnDestroy"}));
}

TEST(Lifecycle, FixedUpdatesFollowTheFixedStep) {
  Log log;  // outlives the engine, whose shutdown still records
  Engine e;
  e.scene().CreateObject("o").AddComponent<Recorder>(&log);
  for (int i = 0; i < 10; ++i) e.Frame(0.01);  // 0.1 s of game time
  // 0.1 s at 0.02 s per step makes 5 steps, so about every second frame runs one.
  EXPECT_EQ(std::count(log.begin(), log.end(), "o.FixedUpdate"), 5);
  log.clear();
  e.clock().SetTimeScale(0);
  for (int i = 0; i < 10; ++i) e.Frame(0.01);
  EXPECT_EQ(std::count(log.begin(), log.end(), "o.FixedUpdate"), 0);
  // A time scale of zero stops the fixed steps, but Update still runs once per frame.
  EXPECT_EQ(std::count(log.begin(), log.end(), "o.Update"), 10);
}
