/*
 * Drives the tween module through its public handles inside a small engine stepped by hand, and
 * compares positions, scales, values and callback counts with numbers worked out in advance. Each
 * test builds its own engine, so tweens, defaults and time scales do not leak from one test to the
 * next. The usual order is to make a tween, run frames, then read the transform or value and ask
 * the handle whether it is still active. Frame lengths matter: binary-exact ones are used where an
 * end must fall exactly on a frame, others are compared with a tolerance or run slightly past the
 * end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/tests/fixtures.h"
#include "engine/core/component.h"
#include "engine/tween/tests/tween_fixture.h"

using namespace engine;
using engine::testing::Log;
using engine::testing::TweenWorld;

namespace {

float X(SceneObject& o) { return o.transform().localPosition().x; }

// ---- timing and easing ----------------------------------------------------------------------

TEST(Tween, DelayThenEasedValuesAtKnownTimes) {
  TweenWorld w;
  auto& o = w.Make();
  Log log;
  // With frames of 0.25 s this delay ends exactly on the second frame, so OnStart has run at 0.5
  // while x is still 0. At 0.75 the progress u is 0.25 and x is 10 * (1 - 0.75^2) = 4.375.
  Tween t = Tweens::LocalMoveX(o.transform(), 10, 1).SetDelay(0.5f).OnStart([&] { log.push_back("start"); });
  EXPECT_EQ(t.delay(), 0.5f);
  // This delay ends inside a frame: the rest of that frame counts.
  Tweens::LocalMoveY(o.transform(), 8, 1).SetDelay(0.375f).SetEase(Ease::Linear);
  // Times count from the creation of the tweens, not from the row before. At 0.5 the linear y
  // tween is 0.125 s past its delay, which gives 8 * 0.125 = 1.
  struct Step {
    double at;
    float x, y;
    bool started;
  };
  // Default ease OutQuad: 1 - (1 - u)^2.
  const Step steps[] = {{0.25, 0, 0, false},
                        {0.5, 0, 1, true},
                        {0.75, 4.375f, 3, true},
                        {1.0, 7.5f, 5, true},
                        {1.25, 9.375f, 7, true}};
  double now = 0;
  for (const auto& s : steps) {
    // Game time carries over between rows, so only the difference to the previous row is run.
    w.Run(s.at - now, 0.25);
    now = s.at;
    SCOPED_TRACE("at " + std::to_string(s.at));
    EXPECT_NEAR(X(o), s.x, 1e-4f);
    EXPECT_NEAR(o.transform().localPosition().y, s.y, 1e-4f);
    EXPECT_EQ(log.size(), s.started ? 1u : 0u);
    // A tween waiting out its delay counts as playing, so this holds from the first row on.
    EXPECT_TRUE(t.IsPlaying());
  }
  // The sixth frame brings the total to 1.5 s, the delay plus the duration. Auto-kill then makes
  // the handle inert.
  w.Run(0.25, 0.25);
  EXPECT_FLOAT_EQ(X(o), 10);
  EXPECT_FALSE(t.IsActive()) << "finished tweens go";
}

TEST(Tween, EachEaseShapesTheMoveAndTheDefaultIsSettable) {
  TweenWorld w;
  struct Case {
    Ease ease;
    float atHalf;  // progress at half time
  };
  // Progress at half time follows from each formula, for example OutCubic: 1 - 0.5^3 = 0.875.
  // OutBack is above 1 because it overshoots, so its object stands near 10.88 on the way to 10.
  const Case cases[] = {{Ease::Linear, 0.5f}, {Ease::InQuad, 0.25f}, {Ease::OutCubic, 0.875f},
                        {Ease::OutBack, 1.0876975f}, {Ease::OutBounce, 0.765625f}};
  std::vector<SceneObject*> objects;
  for (const auto& c : cases) {
    objects.push_back(&w.Make());
    Tweens::LocalMoveX(objects.back()->transform(), 10, 2).SetEase(c.ease);
  }
  auto& plain = w.Make();
  Tweens::LocalMoveX(plain.transform(), 10, 2);  // made under the OutQuad default
  // The default ease is read when a tween is made. The tween above keeps OutQuad and is at 7.5
  // halfway, while the one below gets InCubic and is at 10 * 0.5^3 = 1.25.
  Tweens::SetDefaultEase(Ease::InCubic);
  auto& later = w.Make();
  Tweens::LocalMoveX(later.transform(), 10, 2);
  w.Run(1, 0.1);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_NEAR(X(*objects[i]), 10 * cases[i].atHalf, 1e-3f) << ToString(cases[i].ease);
  EXPECT_NEAR(X(plain), 7.5f, 1e-3f);
  EXPECT_NEAR(X(later), 1.25f, 1e-3f) << "tweens made after the change use the new default";
}

TEST(Tween, LoopTypesEndWhereTheyShould) {
  // A yoyo with an even count ends at the start value and with an odd count at the end value.
  // Incremental adds the same change again in each loop, so three loops go 1, 2, 3, 4. Zero loops
  // behave as one.
  struct Case {
    int loops;
    LoopType type;
    float endScale;
  };
  // 1 → 2 each loop.
  const Case cases[] = {{2, LoopType::Yoyo, 1},    {3, LoopType::Yoyo, 2},        {3, LoopType::Restart, 2},
                        {1, LoopType::Yoyo, 2},    {3, LoopType::Incremental, 4}, {0, LoopType::Restart, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.loops) + " loops of " + std::string(EnumNames<LoopType>::kNames[size_t(c.type)]));
    TweenWorld w;
    auto& o = w.Make();
    Tween t = Tweens::Scale(o.transform(), 2, 0.5f).SetLoops(c.loops, c.type).SetEase(Ease::Linear);
    w.Run(0.25, 0.05);
    EXPECT_NEAR(o.transform().localScale().x, 1.5f, 1e-4f);
    // Runs the remaining time plus 0.1 s, so rounding in the 0.05 s frames cannot leave the tween
    // just short of its end. The max covers the zero-loop row, which still lasts one loop.
    w.Run(0.5 * std::max(c.loops, 1) - 0.25 + 0.1, 0.05);
    EXPECT_FALSE(t.IsActive());
    EXPECT_NEAR(o.transform().localScale().x, c.endScale, 1e-5f);
  }
}

TEST(Tween, YoyoComesBackThroughTheSameValues) {
  TweenWorld w;
  auto& o = w.Make();
  Tweens::LocalMove(o.transform(), {4, 2, 0}, 1).SetLoops(2, LoopType::Yoyo).SetEase(Ease::InQuad);
  // InQuad at a quarter of the way gives 0.25^2 = 0.0625, so the position is (0.25, 0.125, 0).
  w.Run(0.25, 0.25);
  const Vec3 going = o.transform().localPosition();
  // The total is now 1.75 s of 2 s. The way back retraces the eased curve in reverse, so this
  // point must match the one at 0.25 s. Easing the return afresh from its own start would give a
  // different value.
  w.Run(1.5, 0.25);  // 0.25 s before the end of the way back
  EXPECT_NEAR(o.transform().localPosition().x, going.x, 1e-4f);
  EXPECT_NEAR(o.transform().localPosition().y, going.y, 1e-4f);
  w.Run(0.25, 0.25);
  EXPECT_EQ(o.transform().localPosition(), Vec3(0));
}

TEST(Tween, LoopCallbacksRunInOrderEvenWhenOneFrameCrossesSeveralLoops) {
  // Binary-exact times; a frame of 0.25 s crosses all three loops at once.
  for (double frame : {0.03125, 0.25}) {
    SCOPED_TRACE("frames of " + std::to_string(frame));
    TweenWorld w;
    auto& o = w.Make();
    Log log;
    int updates = 0;
    // Three loops of 0.0625 s last 0.1875 s. Short frames of 0.03125 s need six advances, while a
    // single frame of 0.25 s covers everything, yet the log must be the same. Only OnUpdate
    // depends on the number of frames.
    Tweens::LocalMoveX(o.transform(), 1, 0.0625f)
        .SetLoops(3)
        .OnStart([&] { log.push_back("start"); })
        .OnUpdate([&] { ++updates; })
        .OnStepComplete([&] { log.push_back("step"); })
        .OnComplete([&] { log.push_back("complete"); })
        .OnKill([&] { log.push_back("kill"); });
    w.Run(0.5, frame);
    EXPECT_EQ(log, (Log{"start", "step", "step", "step", "complete", "kill"}));
    EXPECT_EQ(updates, frame < 0.1 ? 6 : 1) << "once per advance";
    EXPECT_FLOAT_EQ(X(o), 1);
  }
}

TEST(Tween, EndlessLoopsKeepGoingAndNeverComplete) {
  TweenWorld w;
  auto& o = w.Make();
  int completes = 0, steps = 0;
  Tween t = Tweens::LocalMoveX(o.transform(), 1, 0.5f)
                .SetLoops(-1, LoopType::Yoyo)
                .SetEase(Ease::Linear)
                .OnStepComplete([&] { ++steps; })
                .OnComplete([&] { ++completes; });
  // 10.25 s holds 20 full loops of 0.5 s and half of another. Loop number 20, counted from zero,
  // runs forward, so x is halfway at 0.5.
  w.Run(10.25, 0.05);
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_EQ(steps, 20);
  EXPECT_EQ(t.completedLoops(), 20);
  EXPECT_NEAR(X(o), 0.5f, 1e-3f);
  EXPECT_TRUE(std::isinf(t.duration()));
  // There is no last loop to jump to, so Complete leaves the tween playing and runs no callback.
  t.Complete();
  EXPECT_TRUE(t.IsPlaying()) << "endless loops cannot complete";
  EXPECT_EQ(completes, 0);
}

// ---- transforms -----------------------------------------------------------------------------

TEST(Tween, WorldMoveReachesTheWorldPointUnderAMovingParent) {
  TweenWorld w;
  auto& parent = w.Make("parent");
  auto& child = w.Make("child");
  // The parent has twice the scale and an offset, so local and world coordinates differ. A tween
  // that wrote the target as a local position would miss it.
  child.transform().SetParent(&parent.transform(), false);
  parent.transform().SetLocalScale(Vec3(2));
  parent.transform().SetLocalPosition({10, 0, 0});
  Tweens::Move(child.transform(), {0, 5, 0}, 1);
  w.Run(0.5, 0.1);
  // The parent moves halfway through, so a local target worked out at the start would be stale.
  // With the parent at x = 20 and scale 2, the child must end at local (-10, 2.5, 0) to stand at
  // world (0, 5, 0).
  parent.transform().SetLocalPosition({20, 0, 0});  // the world target still holds
  w.Run(0.6, 0.1);
  const Vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 0, 1e-4f);
  EXPECT_NEAR(p.y, 5, 1e-4f);
}

TEST(Tween, SingleAxisMovesLeaveTheOtherAxesToOthers) {
  TweenWorld w;
  auto& o = w.Make();
  Tweens::LocalMoveX(o.transform(), 8, 1).SetEase(Ease::Linear);
  Tweens::ScaleY(o.transform(), 3, 1).SetEase(Ease::Linear);
  // Eleven frames of 0.1 s pass the end of both tweens, and each frame adds 1 to y first. If the x
  // tween wrote back a remembered y, the total would fall short of 11.
  for (int i = 0; i < 11; ++i) {
    Vec3 p = o.transform().localPosition();
    o.transform().SetLocalPosition({p.x, p.y + 1, 0});  // something else moves y meanwhile
    w.engine.Frame(0.1);
  }
  EXPECT_NEAR(o.transform().localPosition().x, 8, 1e-4f);
  EXPECT_FLOAT_EQ(o.transform().localPosition().y, 11);
  // The same rule for scale: x and z keep their original 1 while only y goes to 3.
  EXPECT_EQ(o.transform().localScale(), Vec3(1, 3, 1));
}

float AngleBetween(const Quat& a, const Quat& b) { return math::Angle(a, b); }

TEST(Tween, RotationModes) {
  // Turns are measured as the angle between two rotations, which does not exceed 180 degrees. A
  // full 270 degree turn therefore shows as 90 at the end, and 360 as 0, so only the halfway value
  // tells the modes apart.
  struct Case {
    const char* name;
    RotateMode mode;
    Vec3 euler;
    float halfwayTurn;  // degrees from the start at half time (Linear)
    float endTurn;      // degrees from the start at the end
  };
  // Fast goes to 270 by turning 90 the other way, so it is 45 from the start at half time.
  // FastBeyond360 travels all 270 degrees and is at 135.
  const Case cases[] = {
      {"fast: the short way to 270", RotateMode::Fast, {0, 270, 0}, 45, 90},
      {"beyond 360: the angles themselves", RotateMode::FastBeyond360, {0, 270, 0}, 135, 90},
      {"a full turn added", RotateMode::LocalAxisAdd, {0, 360, 0}, 180, 0},
      {"a full turn about the world", RotateMode::WorldAxisAdd, {0, 360, 0}, 180, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TweenWorld w;
    auto& o = w.Make();
    const Quat start = o.transform().localRotation();
    Tweens::LocalRotate(o.transform(), c.euler, 1, c.mode).SetEase(Ease::Linear);
    w.Run(0.5, 0.1);
    EXPECT_NEAR(AngleBetween(start, o.transform().localRotation()), c.halfwayTurn, 0.05f);
    w.Run(0.6, 0.1);
    EXPECT_NEAR(AngleBetween(start, o.transform().localRotation()), c.endTurn, 0.05f);
  }
}

TEST(Tween, AddedTurnsFollowTheObjectsOwnAxesOrTheWorlds) {
  for (RotateMode mode : {RotateMode::LocalAxisAdd, RotateMode::WorldAxisAdd}) {
    TweenWorld w;
    auto& o = w.Make();
    o.transform().SetRotation(math::Euler({90, 0, 0}));  // tipped forward: its up is the world's forward
    // Both modes add the same 90 degrees about y. The tipped start makes the object's own y axis
    // differ from the world's, so the two results can be told apart.
    Tweens::Rotate(o.transform(), {0, 90, 0}, 1, mode).SetEase(Ease::Linear);
    w.Run(1.1, 0.1);
    const Vec3 forward = o.transform().forward();
    if (mode == RotateMode::LocalAxisAdd) {
      // Turning about its own up (world forward) keeps its up where it was.
      EXPECT_NEAR(glm::dot(o.transform().up(), math::kForward), 1, 1e-4f);
    } else {
      // Turning about the world up leaves its forward (world down) alone and swings its up.
      EXPECT_NEAR(glm::dot(forward, -math::kUp), 1, 1e-4f);
      EXPECT_NEAR(glm::dot(o.transform().up(), math::kRight), 1, 1e-4f);
    }
  }
}

// ---- plain values ---------------------------------------------------------------------------

TEST(Tween, GetterSetterTweensOfEachValueType) {
  TweenWorld w;
  float f = 1;
  int n = 0;
  Vec2 v2(0);
  Vec3 v3(1, 1, 1);
  Color c(1, 1, 1, 1);
  // The lambdas capture locals by reference, so those locals have to outlive the tweens. Each
  // tween is linear and lasts 1 s, which makes the expected values at 0.25 s a plain quarter of
  // the change.
  Tweens::To<float>([&] { return f; }, [&](float v) { f = v; }, 3.0f, 1).SetEase(Ease::Linear);
  Tweens::To([&] { return n; }, [&](int v) { n = v; }, 10, 1).SetEase(Ease::Linear);
  Tweens::To<Vec2>([&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2(2, -2), 1).SetEase(Ease::Linear);
  Tweens::To<Vec3>([&] { return v3; }, [&](Vec3 v) { v3 = v; }, Vec3(3), 1).SetEase(Ease::Linear);
  Tweens::To<Color>([&] { return c; }, [&](Color v) { c = v; }, Color(0, 0, 0, 0), 1).SetEase(Ease::Linear);
  // Frames of 0.125 s are exact in binary, so the int tween lands on 2.5 precisely and the
  // rounding of a tie is really exercised.
  w.Run(0.25, 0.125);
  EXPECT_NEAR(f, 1.5f, 1e-4f);
  EXPECT_EQ(n, 3) << "2.5 rounds to the nearest";
  EXPECT_NEAR(v2.x, 0.5f, 1e-4f);
  EXPECT_NEAR(v2.y, -0.5f, 1e-4f);
  EXPECT_NEAR(v3.z, 1.5f, 1e-4f);
  EXPECT_NEAR(c.a, 0.75f, 1e-4f);
  w.Run(0.75, 0.125);
  EXPECT_FLOAT_EQ(f, 3);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(v2, Vec2(2, -2));
  EXPECT_EQ(c, Color(0, 0, 0, 0));
}

TEST(Tween, StartValuesAreTakenWhenTheDelayEnds) {
  TweenWorld w;
  float v = 0;
  Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1).SetDelay(0.5f).SetEase(Ease::Linear);
  // 0.3 s is still inside the 0.5 s delay, so the tween has not read its start value yet.
  w.Run(0.3, 0.1);
  v = 6;  // changed during the delay: the tween starts from here
  // After 1 s in total the tween has run 0.5 s from 6 towards 10, which gives 8. Had it read the
  // start at creation, it would be at 5.
  w.Run(0.7, 0.1);
  EXPECT_NEAR(v, 6 + 4 * 0.5f, 1e-4f);
}

TEST(Tween, RelativeAndFrom) {
  TweenWorld w;
  auto& a = w.Make();
  a.transform().SetLocalPosition({1, 0, 0});
  // Relative makes 2 an offset: starting at 1, the tween ends at 3.
  Tweens::LocalMoveX(a.transform(), 2, 1).SetRelative().SetEase(Ease::Linear);

  auto& b = w.Make();
  b.transform().SetLocalScale(Vec3(1));
  // From swaps the roles: 0 becomes the start and the current scale 1 the end. The jump happens in
  // the From call itself, although a delay follows.
  Tweens::Scale(b.transform(), 0, 1).From().SetEase(Ease::Linear).SetDelay(0.5f);
  EXPECT_EQ(b.transform().localScale(), Vec3(0)) << "From jumps to the given value at once";

  float v = 5;
  // The start is 5 + 3 = 8 and the end is the original 5.
  Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 3.0f, 1).From(true).SetEase(Ease::Linear);
  EXPECT_FLOAT_EQ(v, 8) << "relative From starts at current + value";

  // After 1 s the tweens of a and v are done. The tween of b has spent 0.5 s on its delay and is
  // halfway from 0 to 1.
  w.Run(1, 0.1);
  EXPECT_NEAR(X(a), 3, 1e-4f);
  EXPECT_NEAR(b.transform().localScale().x, 0.5f, 1e-4f);
  EXPECT_NEAR(v, 5, 1e-4f);
  w.Run(0.6, 0.1);
  EXPECT_NEAR(b.transform().localScale().x, 1, 1e-4f);
}

TEST(Tween, BadArgumentsAreReportedAndNothingBreaks) {
  TweenWorld w;
  engine::testing::LogCapture logs;
  // A missing getter is caught before a tween is made, so the handle is inert from the beginning.
  Tween none = Tweens::To<float>(nullptr, [](float) {}, 1.0f, 1);
  EXPECT_FALSE(none.IsActive());
  EXPECT_TRUE(logs.Contains("getter and a setter"));
  auto& o = w.Make();
  // A negative duration and a NaN delay are both taken as zero, so the first frame already reaches
  // the target and auto-kills the tween.
  Tween t = Tweens::LocalMoveX(o.transform(), 5, -1).SetDelay(NAN);
  EXPECT_TRUE(logs.Contains("not a length of time"));
  w.engine.Frame(0.1);
  EXPECT_FLOAT_EQ(X(o), 5) << "a tween of no length ends at once";
  EXPECT_FALSE(t.IsActive());
}

// ---- binding --------------------------------------------------------------------------------

TEST(Tween, TransformTweenDiesWithoutCompletingWhenItsObjectIsDestroyed) {
  TweenWorld w;
  auto& o = w.Make();
  int completes = 0, kills = 0;
  Tween t = Tweens::Scale(o.transform(), 2, 1).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  w.Run(0.3, 0.1);
  // The object goes at the end of the next frame, so that frame has to run before the handle is
  // expected to be inert.
  w.engine.scene().Destroy(&o);
  w.engine.Frame(0.1);
  EXPECT_FALSE(t.IsActive());
  // More than the remaining 0.7 s passes, so a tween that had survived would complete here. OnKill
  // still runs exactly once, which lets callers clean up even without a completion.
  w.Run(1, 0.1);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Holds one plain float, so a value tween can be tied to a component's lifetime instead of a
// transform's.
struct Gauge : Component {
  LOCKUP_COMPONENT(Gauge)
 public:
  float level = 0;
};

TEST(Tween, ValueTweensDieWithTheirOwnerOrBoundObject) {
  TweenWorld w;
  auto& holder = w.Make("holder");
  auto* gauge = holder.AddComponent<Gauge>();
  // Owned by the component: goes when the component goes, even though the object stays.
  Tween owned = Tweens::To<float>(*gauge, [gauge] { return gauge->level; }, [gauge](float v) { gauge->level = v; },
                                  1.0f, 1);
  auto& other = w.Make("other");
  auto* otherGauge = other.AddComponent<Gauge>();
  int writesAfterDestroy = 0;
  bool destroyed = false;
  Tween bound = Tweens::To<float>([otherGauge] { return otherGauge->level; },
                                  [&, otherGauge](float v) {
                                    // Once the flag is set the pointer is dead, so a late write is
                                    // counted instead of carried out.
                                    if (destroyed) ++writesAfterDestroy;
                                    else otherGauge->level = v;
                                  },
                                  1.0f, 1)
                    .Bind(other);
  w.Run(0.2, 0.1);
  w.engine.scene().Destroy(gauge);
  w.engine.scene().Destroy(&other);
  w.engine.Frame(0.1);  // destruction happens at the end of this frame
  // Set only after the destroying frame, because writes during that frame still reach a living
  // component.
  destroyed = true;
  w.engine.Frame(0.1);
  EXPECT_FALSE(owned.IsActive());
  EXPECT_FALSE(bound.IsActive());
  EXPECT_EQ(writesAfterDestroy, 0);
  EXPECT_TRUE(holder.alive());
}

TEST(Tween, LinkBehavioursOnDisable) {
  // The tween covers 10 units in 1 s, so each phase of 0.3 s is worth 3. KillOnDestroy ignores the
  // switch and reaches 9, PauseOnDisable misses the middle phase and reaches 6, and KillOnDisable
  // stays at 3.
  struct Case {
    LinkBehaviour link;
    bool activeAfter;
    float xAfterResume;  // Linear 0 → 10 in 1 s: 0.3 s before, 0.3 s switched off, 0.3 s after
  };
  const Case cases[] = {{LinkBehaviour::KillOnDestroy, true, 9},
                        {LinkBehaviour::PauseOnDisable, true, 6},
                        {LinkBehaviour::KillOnDisable, false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(EnumNames<LinkBehaviour>::kNames[size_t(c.link)]));
    TweenWorld w;
    auto& o = w.Make();
    Tween t = Tweens::LocalMoveX(o.transform(), 10, 1).SetEase(Ease::Linear).Bind(o, c.link);
    w.Run(0.3, 0.1);
    o.SetActive(false);
    w.Run(0.3, 0.1);
    // No Play call follows: a tween paused by its link resumes by itself when the object is
    // switched on again.
    o.SetActive(true);
    w.Run(0.3, 0.1);
    EXPECT_EQ(t.IsActive(), c.activeAfter);
    EXPECT_NEAR(X(o), c.xAfterResume, 1e-3f);
  }
}

// ---- control --------------------------------------------------------------------------------

TEST(Tween, KillWithAndWithoutCompleting) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "complete" : "just kill");
    TweenWorld w;
    auto& o = w.Make();
    int completes = 0, kills = 0;
    Tween t = Tweens::LocalMoveX(o.transform(), 10, 1)
                  .SetEase(Ease::Linear)
                  .OnComplete([&] { ++completes; })
                  .OnKill([&] { ++kills; });
    w.Run(0.4, 0.1);
    // At 0.4 s x is 4. Kill(true) first jumps to 10 and runs OnComplete, while Kill(false) leaves
    // the object where it is. OnKill runs in both cases.
    t.Kill(complete);
    EXPECT_FALSE(t.IsActive());
    EXPECT_NEAR(X(o), complete ? 10 : 4, 1e-4f);
    t.Kill(complete);  // an inert handle does nothing
    // Restart on an inert handle must not bring the tween back, so x stays put during the frames
    // that follow.
    t.Restart();
    w.Run(0.5, 0.1);
    EXPECT_NEAR(X(o), complete ? 10 : 4, 1e-4f);
    EXPECT_EQ(completes, complete ? 1 : 0);
    EXPECT_EQ(kills, 1);
  }
}

TEST(Tween, PausePlayCompleteAndRestart) {
  TweenWorld w;
  auto& o = w.Make();
  int completes = 0, starts = 0;
  Tween t = Tweens::LocalMoveX(o.transform(), 10, 1)
                .SetEase(Ease::Linear)
                .SetAutoKill(false)
                .OnStart([&] { ++starts; })
                .OnComplete([&] { ++completes; });
  w.Run(0.2, 0.1);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  // Paused time does not count: elapsed stays at 0.2 s and x at 2, and Play continues from there.
  w.Run(0.5, 0.1);
  EXPECT_NEAR(X(o), 2, 1e-4f);
  EXPECT_NEAR(t.elapsed(), 0.2f, 1e-5f);
  t.Play();
  w.Run(0.2, 0.1);
  EXPECT_NEAR(X(o), 4, 1e-4f);
  t.Complete();
  EXPECT_FLOAT_EQ(X(o), 10);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(t.IsActive()) << "kept: auto-kill is off";
  EXPECT_TRUE(t.IsComplete());
  t.Complete();
  EXPECT_EQ(completes, 1) << "completing twice does nothing";
  // Restart clears the completed state, puts x back to 0 and plays on without a Play call. OnStart
  // does not run a second time.
  t.Restart();
  EXPECT_FLOAT_EQ(X(o), 0) << "restart puts the start values back";
  w.Run(0.5, 0.1);
  EXPECT_NEAR(X(o), 5, 1e-4f);
  EXPECT_EQ(starts, 1) << "OnStart runs once";
  // The position is in seconds: 0.9 s of a 1 s linear move to 10 is x = 9.
  t.Goto(0.9f);
  EXPECT_NEAR(X(o), 9, 1e-4f);
  EXPECT_FALSE(t.IsPlaying()) << "Goto without play pauses";
  t.Rewind();
  EXPECT_FLOAT_EQ(X(o), 0);
  EXPECT_FALSE(t.IsPlaying());
}

TEST(Tween, KillByTargetBoundObjectAndId) {
  TweenWorld w;
  auto& a = w.Make("a");
  auto& b = w.Make("b");
  Tween moveA = Tweens::LocalMoveX(a.transform(), 1, 1);
  Tween scaleA = Tweens::Scale(a.transform(), 2, 1);
  Tween moveB = Tweens::LocalMoveX(b.transform(), 1, 1);
  float v = 0;
  // The binding alone links this tween to b, since a getter and setter give it no target. The
  // tagged tween has neither a target nor a binding and is reached by its id.
  Tween boundToB = Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1).Bind(b);
  Tween tagged = Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1).SetId("pulse");
  EXPECT_TRUE(Tweens::IsTweening(&a.transform()));
  // A transform tween's target is its Transform, so this matches the move and the scale of a but
  // nothing of b.
  EXPECT_EQ(Tweens::Kill(&a.transform()), 2);
  EXPECT_FALSE(moveA.IsActive());
  EXPECT_FALSE(scaleA.IsActive());
  EXPECT_FALSE(Tweens::IsTweening(&a.transform()));
  EXPECT_EQ(Tweens::Pause(&b), 2) << "the object matches its transform tweens and tweens bound to it";
  EXPECT_FALSE(moveB.IsPlaying());
  EXPECT_FALSE(boundToB.IsPlaying());
  EXPECT_EQ(Tweens::KillById("pulse"), 1);
  EXPECT_FALSE(tagged.IsActive());
  EXPECT_TRUE(moveB.IsActive());
  // Paused tweens count as active, so KillAll still finds moveB and boundToB.
  EXPECT_EQ(Tweens::KillAll(), 2);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST(Tween, HandlesNeverReachAnotherTween) {
  // Declared outside the block so that the handle outlives the engine its tween belonged to.
  Tween old;
  {
    TweenWorld w;
    auto& o = w.Make();
    old = Tweens::LocalMoveX(o.transform(), 1, 0.1f);
    w.Run(0.2, 0.1);
    EXPECT_FALSE(old.IsActive());
    // The finished tween's state is reused by the next one; the old handle must not see it.
    Tween next = Tweens::LocalMoveX(o.transform(), 5, 1);
    // A pool of one shows that the second tween took over the state the old handle once referred
    // to, which is the case where a plain pointer or index would hit the wrong tween.
    EXPECT_EQ(w.manager().poolSize(), 1u);
    old.Kill();
    EXPECT_TRUE(next.IsActive());
  }
  TweenWorld again;  // a new engine
  auto& o = again.Make();
  Tween fresh = Tweens::LocalMoveX(o.transform(), 5, 1);
  old.Kill();
  // Setters on a stale handle must not write either. Were they to reach the new tween, loops()
  // would return 3.
  old.SetEase(Ease::InBack).SetLoops(3);
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_EQ(fresh.loops(), 1);
  Tween empty;
  // Chained calls on a default handle are allowed and do nothing, so callers need not check a
  // handle before setting it up.
  empty.SetDelay(1).OnComplete([] {}).Complete();
  EXPECT_FALSE(empty.IsActive());
  EXPECT_EQ(empty.elapsed(), 0);
}

// ---- update types ---------------------------------------------------------------------------

TEST(Tween, TimeScaleZeroStopsGameTimeTweensButNotRealTimeOnes) {
  TweenWorld w;
  auto& game = w.Make();
  auto& real = w.Make();
  Tweens::LocalMoveX(game.transform(), 10, 1).SetEase(Ease::Linear);
  // The flag makes this tween follow real time instead of scaled game time.
  Tweens::LocalMoveX(real.transform(), 10, 1).SetEase(Ease::Linear).SetUpdate(true);
  w.Run(0.2, 0.1);
  w.engine.clock().SetTimeScale(0);
  // Game time stands still, so the first object stays at 2, while the second goes on for 0.5 s to
  // 7.
  w.Run(0.5, 0.1);
  EXPECT_NEAR(X(game), 2, 1e-4f);
  EXPECT_NEAR(X(real), 7, 1e-4f);
  // One more frame of 0.1 s is worth 0.2 s of game time, taking the first object from 2 to 4. The
  // real-time one gains only 1.
  w.engine.clock().SetTimeScale(2);
  w.Run(0.1, 0.1);
  EXPECT_NEAR(X(game), 4, 1e-4f);
  EXPECT_NEAR(X(real), 8, 1e-4f);
}

TEST(Tween, OwnAndGlobalTimeScales) {
  TweenWorld w;
  auto& a = w.Make();
  auto& b = w.Make();
  // Own and global factors multiply: 0.2 s * 0.5 * 2 = 0.2 s of tween time, so x is 2. The other
  // tween has only the global factor and gets 0.4 s.
  Tweens::LocalMoveX(a.transform(), 10, 1).SetEase(Ease::Linear).SetTimeScale(0.5f);
  Tweens::LocalMoveX(b.transform(), 10, 1).SetEase(Ease::Linear).SetUpdate(true);
  Tweens::SetTimeScale(2);
  w.Run(0.2, 0.1);
  EXPECT_NEAR(X(a), 2, 1e-4f);
  EXPECT_NEAR(X(b), 4, 1e-4f) << "the global factor applies to real-time tweens too";
}

TEST(Tween, FixedStepTweensAdvanceOnlyInPhysicsSteps) {
  TweenWorld w;
  auto& fixed = w.Make();
  auto& frame = w.Make();
  // 10 units in 10 s make x equal to the elapsed seconds, so positions can be compared directly
  // with step and frame times.
  Tweens::LocalMoveX(fixed.transform(), 10, 10).SetEase(Ease::Linear).SetUpdate(UpdateType::Fixed);
  Tweens::LocalMoveX(frame.transform(), 10, 10).SetEase(Ease::Linear);
  float last = 0;
  int framesWithoutStep = 0;
  for (int i = 1; i <= 20; ++i) {
    const uint64_t before = w.engine.clock().fixedStepCount();
    // A frame of 0.013 s is shorter than a physics step of 0.02 s, so some frames contain no step.
    // The fixed tween must then stand still while the frame tween moves on.
    w.engine.Frame(0.013);
    const uint64_t steps = w.engine.clock().fixedStepCount();
    EXPECT_NEAR(X(fixed), steps * 0.02f, 1e-4f) << "frame " << i;
    EXPECT_NEAR(X(frame), i * 0.013f, 1e-4f) << "frame " << i;
    if (steps == before) {
      ++framesWithoutStep;
      EXPECT_EQ(X(fixed), last) << "no physics step, no change, frame " << i;
    }
    last = X(fixed);
  }
  EXPECT_GT(framesWithoutStep, 0);
}

TEST(Tween, PhaseOrderRunsTweensAfterUpdatesAndFixedTweensAfterPhysics) {
  TweenWorld w;
  Log log;
  w.engine.scheduler().On(Phase::Physics, [&] { log.push_back("physics"); });
  w.engine.scheduler().On(Phase::Frame, [&] { log.push_back("frame"); });
  w.engine.scheduler().On(Phase::Animation, [&] { log.push_back("animation"); });
  // Made before the other call but tied to physics steps. The log order comes from the phases, not
  // from the order of creation.
  Tweens::DelayedCall(0.01f, [&] { log.push_back("fixed tween"); }).SetUpdate(UpdateType::Fixed);
  Tweens::DelayedCall(0.01f, [&] { log.push_back("tween"); });
  // One frame of 0.02 s holds one physics step, and both waits of 0.01 s end within it.
  w.engine.Frame(0.02);
  EXPECT_EQ(log, (Log{"physics", "fixed tween", "frame", "tween", "animation"}));
}

// ---- shakes ---------------------------------------------------------------------------------

std::vector<Vec3> ShakeSamples(uint64_t seed, Vec3* maxOffset = nullptr, bool position = false) {
  // The seed goes into the world, whose random numbers shape the shake. A new world for each call
  // makes runs with equal seeds comparable.
  TweenWorld w(seed);
  auto& o = w.Make();
  o.transform().SetLocalScale({2, 1, 1});
  o.transform().SetLocalPosition({0, 3, 0});
  const Vec3 base = position ? Vec3(0, 3, 0) : Vec3(2, 1, 1);
  if (position) Tweens::ShakePosition(o.transform(), 0.5f, Vec3(0.3f, 0.3f, 0), 10, 90, true);
  else Tweens::ShakeScale(o.transform(), 0.5f, 0.3f, 10, 90, true);
  std::vector<Vec3> samples;
  Vec3 peak(0);
  // 40 frames of 1/60 s last about 0.67 s, past the end of the 0.5 s shake, so the closing samples
  // show where it comes to rest.
  for (int i = 0; i < 40; ++i) {
    w.engine.Frame(1.0 / 60);
    const Vec3 now = position ? o.transform().localPosition() : o.transform().localScale();
    samples.push_back(now);
    // The peak is kept per axis, so a still axis can be checked separately from the moving ones.
    peak = glm::max(peak, glm::abs(now - base));
  }
  if (maxOffset) *maxOffset = peak;
  samples.push_back(position ? o.transform().localPosition() : o.transform().localScale());
  return samples;
}

TEST(Tween, ShakeEndsOnTheOriginalAndRepeatsForASeed) {
  Vec3 peak;
  auto a = ShakeSamples(42, &peak);
  // Compared without a tolerance: the last shake offset is exactly zero, so nothing may remain of
  // the swings.
  EXPECT_EQ(a.back(), Vec3(2, 1, 1)) << "back exactly at the original scale";
  EXPECT_GT(peak.x, 0.05f) << "it did shake";
  EXPECT_LE(peak.x, 0.3f + 1e-5f) << "never further than the strength";
  EXPECT_EQ(ShakeSamples(42), a) << "same seed, same shake";
  EXPECT_NE(ShakeSamples(43), a);

  auto p = ShakeSamples(42, &peak, true);
  EXPECT_EQ(p.back(), Vec3(0, 3, 0));
  // The strength scales each axis on its own, so a strength of 0 gives offsets of exactly 0 on z.
  EXPECT_EQ(peak.z, 0) << "a zero strength axis stays still";
  EXPECT_GT(peak.x + peak.y, 0.05f);
}

TEST(Tween, ShakeFadesOut) {
  TweenWorld w(5);
  auto& o = w.Make();
  Tweens::ShakeScale(o.transform(), 2, 1, 10, 30, true);
  float early = 0, late = 0;
  for (int i = 0; i < 120; ++i) {
    w.engine.Frame(1.0 / 60);
    const float off = glm::length(o.transform().localScale() - Vec3(1));
    // Compares the largest offset in the first 40 of 120 frames with that in the last 40. Maxima
    // are used because a single frame may fall where a swing passes through zero.
    if (i < 40) early = std::max(early, off);
    else if (i >= 80) late = std::max(late, off);
  }
  EXPECT_GT(early, 2 * late);
}

TEST(Tween, ShakeRotationSwingsAboutTheStartAndEndsOnIt) {
  TweenWorld w(7);
  auto& o = w.Make();
  // The start is turned about y so that the object's local z axis differs from the world's.
  const Quat start = math::Euler({0, 30, 0});
  o.transform().SetLocalRotation(start);
  Tweens::ShakeRotation(o.transform(), 0.5f, Vec3(0, 0, 40), 10, 90, true);
  float peak = 0;
  for (int i = 0; i < 40; ++i) {
    w.engine.Frame(1.0 / 60);
    const Quat q = o.transform().localRotation();
    // The turn from the start stays about the local z axis, within the strength.
    const Vec3 turn = math::ToEuler(glm::inverse(start) * q);
    // Euler angles may come back as 350 for a turn of -10, so values above 180 are moved to the
    // negative side before the peak is taken.
    const float z = turn.z > 180 ? turn.z - 360 : turn.z;
    peak = std::max(peak, std::abs(z));
    // A turn about z keeps the up vector at a right angle to forward, so the dot product stays 0.
    // A turn about x would show up here.
    EXPECT_NEAR(glm::dot(glm::inverse(start) * q * math::kUp, math::kForward), 0, 1e-4f) << "frame " << i;
  }
  EXPECT_GT(peak, 8) << "it did shake";
  EXPECT_LE(peak, 40.01f);
  // A quaternion and its negative describe the same rotation, hence the absolute value.
  EXPECT_NEAR(std::abs(glm::dot(o.transform().localRotation(), start)), 1, 1e-6f) << "back on the start";
}

// ---- safety in callbacks --------------------------------------------------------------------

TEST(Tween, CallbacksMayKillAndMakeTweensDuringTheUpdate) {
  TweenWorld w;
  auto& o = w.Make();
  float a = 0, b = 0, c = 0, d = 0;
  int bKills = 0, bCompletes = 0;
  Tween tb, tc, td;
  Tween ta = Tweens::To<float>([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1)
                 .SetEase(Ease::Linear)
                 .OnUpdate([&] {
                   // With frames of 0.1 s the value first passes 0.25 on the third frame, so
                   // everything below happens during that update pass.
                   if (a < 0.25f) return;
                   tb.Kill();  // later in the pass
                   // The callback runs again in later frames. Without the check each of them would
                   // start another tween writing to d.
                   if (!td.IsActive())
                     td = Tweens::To<float>([&] { return d; }, [&](float v) { d = v; }, 1.0f, 1).SetEase(Ease::Linear);
                 });
  tb = Tweens::To<float>([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1)
           .OnKill([&] {
             ++bKills;
             tc.Kill();  // a kill inside a kill
             Tweens::LocalMoveX(o.transform(), 3, 0.1f);
           })
           .OnComplete([&] { ++bCompletes; });
  // This tween kills itself from its own OnUpdate in the first frame, so its state must stay
  // usable until the callback has returned.
  tc = Tweens::To<float>([&] { return c; }, [&](float v) { c = v; }, 1.0f, 1).OnUpdate([&] { tc.Kill(); });
  w.Run(0.3, 0.1);
  const float bAtKill = b;
  EXPECT_FALSE(tb.IsActive());
  EXPECT_FALSE(tc.IsActive());
  EXPECT_EQ(bKills, 1);
  EXPECT_FLOAT_EQ(d, 0) << "a tween made during the pass waits for the next";
  // The tween of d sat out the pass it was made in, so it gets exactly these three frames and
  // reaches 0.3. The killed tween must not move b any further.
  w.Run(0.3, 0.1);
  EXPECT_EQ(b, bAtKill);
  EXPECT_EQ(bCompletes, 0);
  EXPECT_NEAR(d, 0.3f, 1e-4f);
  EXPECT_FLOAT_EQ(X(o), 3);
  EXPECT_TRUE(ta.IsActive());
}

TEST(Tween, CallbacksMayKillEverythingOrReplaceThemselves) {
  TweenWorld w;
  int firstCompletes = 0, secondCompletes = 0, updates = 0;
  Tween t;
  t = Tweens::DelayedCall(0.25f, [&] {
    ++firstCompletes;
    t.OnComplete([&] { ++secondCompletes; });  // replaced while it runs
  }).SetAutoKill(false);
  std::vector<Tween> others;
  for (int i = 0; i < 5; ++i)
    others.push_back(Tweens::DelayedCall(5, [] {}).OnUpdate([&] {
      // The first of the five to update kills all of them, including itself, while the pass is
      // still going through the list. The other four must be skipped, so the count stays at 1.
      ++updates;
      Tweens::KillAll();
    }));
  w.Run(0.3, 0.1);
  EXPECT_EQ(updates, 1) << "the first update killed every tween, the rest never ran";
  for (auto& o : others) EXPECT_FALSE(o.IsActive());
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(firstCompletes, 0) << "killed before its time";
  EXPECT_EQ(Tweens::ActiveCount(), 0);

  // Auto-kill is off so that the same tween can complete once, be restarted and complete again.
  Tween u = Tweens::DelayedCall(0.1f, [] {}).SetAutoKill(false);
  // This replaces the callback given to DelayedCall. When it runs it replaces itself, so its own
  // captures must live until it returns. The first completion counts in firstCompletes and the one
  // after the restart in secondCompletes.
  u.OnComplete([&] {
    ++firstCompletes;
    u.OnComplete([&] { ++secondCompletes; });
  });
  w.Run(0.2, 0.1);
  u.Restart();
  w.Run(0.2, 0.1);
  EXPECT_EQ(firstCompletes, 1);
  EXPECT_EQ(secondCompletes, 1);
}

TEST(Tween, CompletingFromOnStartSticks) {
  TweenWorld w;
  auto& o = w.Make();
  Tween t;
  // Complete is called in the middle of the tween's first advance. The rest of that advance must
  // not overwrite the end value: 0.1 s of OutQuad would put x back to 1.9.
  t = Tweens::LocalMoveX(o.transform(), 10, 1).SetAutoKill(false).OnStart([&] { t.Complete(); });
  w.engine.Frame(0.1);
  EXPECT_TRUE(t.IsComplete());
  EXPECT_FLOAT_EQ(X(o), 10);
  w.engine.Frame(0.1);
  EXPECT_FLOAT_EQ(X(o), 10);
}

TEST(Tween, TweensAreReusedFromThePool) {
  TweenWorld w;
  auto& o = w.Make();
  for (int round = 0; round < 5; ++round) {
    // The 50 tweens of a round last 0.05 s and are finished before the next round begins, so 250
    // tweens need no more than 50 pooled states.
    for (int i = 0; i < 50; ++i) Tweens::LocalMoveX(o.transform(), float(i), 0.05f);
    w.Run(0.1, 0.05);
  }
  EXPECT_EQ(w.manager().poolSize(), 50u);
}

TEST(Tween, NoManagerMeansAnInertHandleAndAnError) {
  Engine e;  // tween module not installed
  engine::testing::LogCapture logs;
  auto& o = e.scene().CreateObject("o");
  // The failed creation returns an empty handle, and chaining SetDelay onto it must be harmless.
  Tween t = Tweens::LocalMoveX(o.transform(), 1, 1).SetDelay(1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(logs.Contains("InstallTween"));
}

}  // namespace
