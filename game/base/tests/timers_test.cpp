/*
 * Drives delayed calls and singletons through a private engine stepped in fixed 0.01 s frames, so
 * call counts and times can be checked closely. A test makes a World, starts calls on a Timed
 * component or adds a singleton, runs frames, then compares what was recorded with what should
 * have run. A check placed right after a call, with no frame between, shows what that call did by
 * itself.
 */
#include <gtest/gtest.h>

#include "engine/testing/harness.h"
#include "game/base/base_behaviour.h"

using namespace lockup;

namespace {
struct Timed : BaseBehaviour {
  LOCKUP_COMPONENT(Timed)
 public:
  int awoken = 0;

 protected:
  void OnAwake() override { ++awoken; }
};

// Collects log lines beside the engine that produces them. The sink captures this, so the
// destructor removes it before lines goes away; the engine, declared last, is the first member
// destroyed.
struct World {
  World() { log = engine::log::AddSink([this](engine::LogLevel, std::string_view m) { lines.emplace_back(m); }); }
  ~World() { engine::log::RemoveSink(log); }
  Timed& Make(const std::string& name = "t") { return *e.scene().CreateObject(name).AddComponent<Timed>(); }
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses none:
    // 0.5 s gives 50 frames.
    for (int i = 0, n = int(seconds * 100 + 0.5); i < n; ++i) e.Frame(0.01);
  }
  std::vector<std::string> lines;
  int log;
  engine::Engine e;
};

struct Global : GlobalSingleton<Global> {
  LOCKUP_COMPONENT(Global)
 public:
  int awoken = 0;

 protected:
  void OnAwake() override { ++awoken; }
};

struct Screens : SceneSingleton<Screens> {
  LOCKUP_COMPONENT(Screens)
};
}  // namespace

TEST(Timers, StoppedInvokeNeverRuns) {
  World w;
  Timed& t = w.Make();
  int calls = 0;
  auto h = t.Invoke([&] { ++calls; }, 1);
  w.Run(0.5);
  t.StopInvoke(h);
  t.StopInvoke(h);  // twice is harmless
  t.StopInvoke(TimerHandle());
  w.Run(1.0);
  EXPECT_EQ(calls, 0);
}

TEST(Timers, DisablingCancelsAndEnablingDoesNotResume) {
  World w;
  Timed& t = w.Make();
  int calls = 0;
  t.Invoke([&] { ++calls; }, 2);
  w.Run(1.0);
  // Half way through the 2 s wait. A call that was merely paused would have 1 s left and would run
  // within the 2 s after enabling.
  t.SetEnabled(false);
  w.Run(0.5);
  t.SetEnabled(true);
  w.Run(2.0);
  EXPECT_EQ(calls, 0);
}

TEST(Timers, RepeatingCountAndCompletion) {
  World w;
  Timed& t = w.Make();
  std::vector<std::pair<char, double>> events;
  // The first call comes after 0.5 s and the others 1 s apart; the completion callback shares the
  // time of the third.
  t.InvokeRepeating([&] { events.push_back({'f', w.e.clock().time()}); }, 0.5f, 1.0f, false, 3,
                    [&] { events.push_back({'g', w.e.clock().time()}); });
  w.Run(4.0);
  ASSERT_EQ(events.size(), 4u);
  const double at[] = {0.5, 1.5, 2.5, 2.5};
  const char kinds[] = {'f', 'f', 'f', 'g'};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i].first, kinds[i]);
    EXPECT_NEAR(events[i].second, at[i], 0.011);
  }
}

TEST(Timers, RepeatingEdgeCounts) {
  World w;
  Timed& t = w.Make();
  int f = 0, g = 0;
  t.InvokeRepeating([&] { ++f; }, 1, 1, false, 0, [&] { ++g; });
  EXPECT_EQ(g, 1) << "count 0 completes before the call returns";
  w.Run(3);
  EXPECT_EQ(f, 0);
  EXPECT_THROW(t.InvokeRepeating([] {}, 1, 1, false, -1), std::out_of_range);
}

TEST(Timers, TimeScaleZeroStopsGameTimeNotRealTime) {
  World w;
  Timed& t = w.Make();
  int game = 0, real = 0;
  t.Invoke([&] { ++game; }, 1);
  t.Invoke([&] { ++real; }, 1, true);
  // Both calls are already waiting when game time stops; the one started with true as its last
  // argument runs on regardless.
  w.e.clock().SetTimeScale(0);
  w.Run(1.05);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 1);
}

TEST(Timers, FrameCountedWaitsAndConditions) {
  World w;
  Timed& t = w.Make();
  int now = 0, updates = 0, ends = 0, fixed = 0, until = 0, whileCalls = 0;
  bool gate = false;
  t.WaitForUpdate([&] { ++now; }, 0);
  EXPECT_EQ(now, 1);
  t.WaitForUpdate([&] { ++updates; }, 3);
  t.WaitForEndOfFrame([&] { ++ends; }, 2);
  t.WaitForFixedUpdate([&] { ++fixed; }, 2);
  t.WaitUntil([&] { ++until; }, [&] { return gate; });
  t.UpdateWhile([&] { ++whileCalls; }, [&] { return !gate; });
  w.e.Frame(0.01);
  w.e.Frame(0.01);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(updates, 0);
  w.e.Frame(0.01);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(fixed, 0);  // 0.03 s: one fixed step so far
  gate = true;
  w.Run(0.1);
  EXPECT_EQ(fixed, 1);
  EXPECT_EQ(until, 1);
  // One call for each of the three frames with the gate closed; it opens before the fourth.
  EXPECT_EQ(whileCalls, 3);
  int missing = 0;
  t.WaitUntil([&] { ++missing; }, nullptr);
  w.e.Frame(0.01);
  EXPECT_EQ(missing, 1) << "a missing predicate ends the wait on its first check";
}

TEST(Timers, StartUpdateOutlivesStopAllInvokesButNotTheObject) {
  World w;
  Timed& t = w.Make();
  int calls = 0;
  t.StartUpdate([&] { ++calls; });
  t.StopAllInvokes();
  t.SetEnabled(false);
  w.Run(0.03);
  EXPECT_EQ(calls, 3);
  t.object().SetActive(false);
  w.Run(0.03);
  EXPECT_EQ(calls, 3);
  t.object().SetActive(true);
  w.e.scene().Destroy(&t.object());
  w.Run(0.05);
  // One more call arrives after reactivation, 3 + 1 = 4; the rest of the five frames add none,
  // since the object is gone.
  EXPECT_EQ(calls, 4);
}

TEST(Singletons, DuplicateGlobalIsDestroyedAndTheFirstKeepsWorking) {
  World w;
  auto* first = w.e.scene().CreateObject("Global").AddComponent<Global>();
  // A Ref reads empty once its object is gone, so it can still be tested after the frame that
  // destroys the duplicate.
  engine::Ref<engine::SceneObject> second(&w.e.scene().CreateObject("Global2"));
  auto* dup = second->AddComponent<Global>();
  EXPECT_EQ(dup->awoken, 0);
  EXPECT_EQ(Global::Instance(), first);
  w.e.Frame(0.01);
  EXPECT_FALSE(second);
  ASSERT_EQ(w.lines.size(), 1u);
  EXPECT_EQ(w.lines[0],
            "There is more than one instance of Singleton of type \"Global\". Keeping the first one. Destroying the others.");
  EXPECT_TRUE(first->object().survivesSceneLoad());
}

TEST(Singletons, SceneSingletonReadsNoneOnceDestroyed) {
  World w;
  auto* s = w.e.scene().CreateObject("UI").AddComponent<Screens>();
  EXPECT_EQ(Screens::Instance(), s);
  w.e.scene().Destroy(&s->object());
  w.e.Frame(0.01);
  EXPECT_EQ(Screens::Instance(), nullptr);
}

TEST(Timers, FinishedTimersAreDroppedFromTheComponent) {
  // A long-lived component that starts short timers all the time (a coin flight every level).
  World w;
  Timed& t = w.Make();
  int calls = 0;
  TimerHandle running = t.Invoke([&] { ++calls; }, 40);  // one that is still running throughout
  for (int i = 0; i < 3000; ++i) {
    t.Invoke([&] { ++calls; }, 0.01f);
    t.WaitForUpdate([&] { ++calls; });
    t.InvokeRepeating([&] { ++calls; }, 0, 0.01f, false, 2);
    w.e.Frame(0.01);
  }
  w.Run(0.1);
  // Each round adds 1 + 1 + 2 calls. The 3000 frames and the extra 0.1 s come to 30.1 s, short of
  // the 40 s timer.
  EXPECT_EQ(calls, 3000 * 4);
  EXPECT_LT(t.disposables().size(), 64u) << "finished timers must not pile up";
  EXPECT_TRUE(t.disposables().Contains(running));
  t.StopAllInvokes();
  // Takes the total to 41.1 s, past the moment the 40 s timer would have run.
  w.Run(11);
  EXPECT_EQ(calls, 3000 * 4) << "the running one was still held, so stopping all cancelled it";
}
