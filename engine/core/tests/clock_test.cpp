/*
 * Time, the scheduler and the random generator are driven by hand here: tests pass frame lengths
 * in seconds and compare clock readings or the order in which callbacks ran. Clock and Scheduler
 * are mostly tested alone. A whole Engine is used where pausing or the order of phases in a frame
 * matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"

using namespace engine;

TEST(Clock, ScaledAndRealTime) {
  Clock c;
  c.BeginFrame(0.1);
  c.SetTimeScale(0.5f);
  // A new scale counts from the next BeginFrame, so game time adds 0.1 * 1, 0.1 * 0.5 and 0.1 * 0,
  // which is 0.15, while real time adds 0.1 three times.
  c.BeginFrame(0.1);
  c.SetTimeScale(0);
  c.BeginFrame(0.1);
  EXPECT_NEAR(c.time(), 0.15, 1e-9);
  EXPECT_NEAR(c.realTime(), 0.3, 1e-9);
  EXPECT_FLOAT_EQ(c.deltaTime(), 0);
  EXPECT_NEAR(c.unscaledDeltaTime(), 0.1, 1e-6);
  EXPECT_EQ(c.frameCount(), 3u);
}

TEST(Engine, PauseStopsGameTimeAndFixedStepsAndTellsTheSubsystems) {
  struct Listener : Subsystem {
    std::vector<bool> heard;
    void OnPause(bool paused) override { heard.push_back(paused); }
  };
  Engine e;
  Listener& listener = e.Add<Listener>();
  e.Frame(0.1);
  const uint64_t steps = e.clock().fixedStepCount();
  e.SetPaused(true);
  e.SetPaused(true);  // no repeat without a change
  e.Frame(0.1);
  e.Frame(0.1);
  EXPECT_NEAR(e.clock().time(), 0.1, 1e-9);
  EXPECT_EQ(e.clock().fixedStepCount(), steps);
  EXPECT_NEAR(e.clock().realTime(), 0.3, 1e-9) << "real time runs on";
  EXPECT_FLOAT_EQ(e.clock().timeScale(), 1) << "the time scale is the game's own";
  e.SetPaused(false);
  e.Frame(0.1);
  EXPECT_NEAR(e.clock().time(), 0.2, 1e-9);
  // Two pauses in a row and one resume leave just two entries, since only changes are passed on.
  EXPECT_EQ(listener.heard, (std::vector<bool>{true, false}));
}

TEST(Clock, LongStallIsCappedAndFixedStepsCatchUp) {
  Clock c;
  c.BeginFrame(5.0);
  EXPECT_NEAR(c.deltaTime(), Clock::kMaxFrameDelta, 1e-6);
  int steps = 0;
  while (c.NextFixedStep()) {
    EXPECT_FLOAT_EQ(c.deltaTime(), 0.02f);
    ++steps;
  }
  // The division gives about 16.65 and the part step is not run, so fixed time ends at 16 * 0.02 =
  // 0.32.
  EXPECT_EQ(steps, 16);  // 0.333 s / 0.02 s
  EXPECT_NEAR(c.fixedTime(), 0.32, 1e-9);
}

TEST(Scheduler, PhasesRunInFrameOrder) {
  Engine e;
  std::vector<std::string> order;
  auto& s = e.scheduler();
  // Subscribed in the reverse of frame order, so the expected list can only come from the phases
  // themselves.
  s.On(Phase::EndOfFrame, [&] { order.push_back("end"); });
  s.On(Phase::Render, [&] { order.push_back("render"); });
  s.On(Phase::Animation, [&] { order.push_back("anim"); });
  s.On(Phase::Tweens, [&] { order.push_back("tweens"); });
  s.On(Phase::Frame, [&] { order.push_back("timers"); });
  s.On(Phase::FixedTweens, [&] { order.push_back("fixed-tweens"); });
  s.On(Phase::Physics, [&] { order.push_back("physics"); });
  s.On(Phase::FixedStep, [&] { order.push_back("fixed"); });
  s.On(Phase::Input, [&] { order.push_back("input"); });
  // One frame of exactly one fixed step, so each of the three fixed phases shows up once.
  e.Frame(0.02);
  EXPECT_EQ(order, (std::vector<std::string>{"input", "fixed", "physics", "fixed-tweens", "timers",
                                             "tweens", "anim", "render", "end"}));
}

TEST(Scheduler, OrderDisposeAndAddDuringAPass) {
  Scheduler s;
  std::vector<int> ran;
  Subscription late;
  Subscription second = s.On(Phase::Frame, [&] { ran.push_back(2); }, 5);
  s.On(Phase::Frame, [&] {
    ran.push_back(1);
    second.Dispose();  // skipped later in this same pass
    // An empty handle counts as disposed, so this subscribes on the first pass only. The pass took
    // its entry count before the callback ran, so the new entry waits for the next pass despite
    // its order of -10.
    if (!late) late = s.On(Phase::Frame, [&] { ran.push_back(3); }, -10);
  }, 0);
  s.Run(Phase::Frame);
  EXPECT_EQ(ran, (std::vector<int>{1}));
  ran.clear();
  s.Run(Phase::Frame);
  EXPECT_EQ(ran, (std::vector<int>{3, 1}));  // the new one keeps its order from now on
  // The disposed entry was erased at the end of the first pass, which leaves the callbacks that
  // push 1 and 3.
  EXPECT_EQ(s.size(Phase::Frame), 2u);
}

TEST(Scheduler, SubscriptionSet) {
  Scheduler s;
  int calls = 0;
  SubscriptionSet set;
  Subscription a = s.On(Phase::Frame, [&] { ++calls; });
  Subscription b = s.On(Phase::Frame, [&] { ++calls; });
  set.Add(a);
  set.Add(b);
  EXPECT_TRUE(set.Remove(a));
  EXPECT_FALSE(set.Remove(a));
  EXPECT_TRUE(a.disposed());
  s.Run(Phase::Frame);
  EXPECT_EQ(calls, 1);
  set.DisposeAll();
  s.Run(Phase::Frame);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(set.size(), 0u);
}

TEST(Random, SameSeedSameSequenceAndRangesHold) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    int x = a.Range(0, 6);
    EXPECT_EQ(x, b.Range(0, 6));
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 6);
    float f = a.Range(-2.0f, 3.0f);
    // b must draw whenever a does, or the two sequences would fall out of step and the next
    // comparison would fail.
    b.Range(-2.0f, 3.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 3.0f);
    differs |= c.Range(0, 1000000) != Random(42).Range(0, 1000000);
  }
  EXPECT_TRUE(differs);
  // An empty range gives back its bound.
  EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(Scheduler, DisposedCallbacksReleaseWhatTheyHold) {
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  {
    Scheduler s;
    Subscription kept = s.On(Phase::Frame, [held] {});
    Subscription pending = s.On(Phase::Render, [held] {});
    held.reset();
    // Dispose only sets a flag. The callback and its copy of held go when the pass erases the
    // entry, which leaves the Render callback as the one owner.
    kept.Dispose();
    s.Run(Phase::Frame);
    EXPECT_EQ(watch.use_count(), 1) << "released once the pass drops the disposed entry";
    // A handle that holds itself through its callback is freed with the scheduler.
    auto self = std::make_shared<Subscription>();
    *self = s.On(Phase::Frame, [self] {});
  }
  EXPECT_TRUE(watch.expired());
}
