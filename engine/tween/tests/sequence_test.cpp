/*
 * Plays sequences frame by frame and checks positions, scales and the order of callbacks.
 * SequenceWorld supplies an engine, one object and linear easing, so expected values follow from
 * simple fractions of the timeline. The tests cover building a timeline, looping, easing, delays
 * and nesting, then who controls a nested tween, which additions are refused, and killing or
 * restarting. Many callbacks append to a Log, whose contents show both how often and in what order
 * they fired.
 */
#include <gtest/gtest.h>

#include "engine/content/tests/fixtures.h"
#include "engine/tween/tests/tween_fixture.h"

using namespace engine;
using engine::testing::Log;
using engine::testing::TweenWorld;

namespace {

Vec3 Pos(SceneObject& o) { return o.transform().localPosition(); }

// Every tween here is Linear and every frame a binary-exact 0.25 s.
struct SequenceWorld : TweenWorld {
  // Set before a test creates its tweens, so those without an ease of their own move linearly.
  SequenceWorld() { Tweens::SetDefaultEase(Ease::Linear); }
  SceneObject& o = Make("o");
};

TEST(Sequence, AppendJoinInsertIntervalsAndCallbacksLandOnTheTimeline) {
  SequenceWorld w;
  Transform& t = w.o.transform();
  Log log;
  Sequence seq = Tweens::NewSequence();
  seq.Append(Tweens::LocalMoveX(t, 1, 1))          // [0, 1]
      .Join(Tweens::ScaleY(t, 2, 0.5f))             // [0, 0.5]
      .AppendInterval(0.5f)                          // length 1.5
      .AppendCallback([&] { log.push_back("c1"); })  // 1.5
      .Append(Tweens::LocalMoveZ(t, 1, 1))           // [1.5, 2.5]
      .Insert(0.25f, Tweens::LocalMoveY(t, 1, 0.5f))  // [0.25, 0.75]
      .Join(Tweens::ScaleX(t, 3, 0.5f))              // with the insert: [0.25, 0.75]
      .InsertCallback(1.75f, [&] { log.push_back("c2"); })
      .PrependInterval(0.5f)                         // everything 0.5 later
      .OnComplete([&] { log.push_back("done"); });
  // 1 for the first move, 0.5 for the interval, 1 for the z move and 0.5 prepended. Joined and
  // inserted tweens end inside that span and callbacks take no time, so neither adds length.
  EXPECT_FLOAT_EQ(seq.duration(), 3);

  // The state expected once the world has run up to the time in at, with the number of log entries
  // so far. Times include the prepended 0.5 s: at 1.0 the timeline without it stands at 0.5, so x
  // is halfway, y is halfway through its insert and c1 is still a second away.
  struct Row {
    double at;
    float x, y, z, scaleX, scaleY;
    size_t callbacks;
  };
  const Row rows[] = {
      {0.25, 0, 0, 0, 1, 1, 0},      {0.5, 0, 0, 0, 1, 1, 0},      {0.75, 0.25f, 0, 0, 1, 1.5f, 0},
      {1.0, 0.5f, 0.5f, 0, 2, 2, 0}, {1.25, 0.75f, 1, 0, 3, 2, 0}, {1.5, 1, 1, 0, 3, 2, 0},
      {1.75, 1, 1, 0, 3, 2, 0},      {2.0, 1, 1, 0, 3, 2, 1},      {2.25, 1, 1, 0.25f, 3, 2, 2},
      {2.75, 1, 1, 0.75f, 3, 2, 2},  {3.0, 1, 1, 1, 3, 2, 3},
  };
  double now = 0;
  for (const auto& r : rows) {
    // Rows hold absolute times, so only the difference from the previous row is played.
    w.Run(r.at - now, 0.25);
    now = r.at;
    SCOPED_TRACE("at " + std::to_string(r.at));
    EXPECT_NEAR(Pos(w.o).x, r.x, 1e-5f);
    EXPECT_NEAR(Pos(w.o).y, r.y, 1e-5f);
    EXPECT_NEAR(Pos(w.o).z, r.z, 1e-5f);
    EXPECT_NEAR(t.localScale().x, r.scaleX, 1e-5f);
    EXPECT_NEAR(t.localScale().y, r.scaleY, 1e-5f);
    EXPECT_EQ(log.size(), r.callbacks);
  }
  EXPECT_EQ(log, (Log{"c1", "c2", "done"}));
  EXPECT_FALSE(seq.IsActive());
}

TEST(Sequence, EachTweenTakesItsStartValueWhenItsTurnComes) {
  SequenceWorld w;
  Transform& t = w.o.transform();
  // If the second move had taken its start when it was created, it would run from 0 and be at 1.5
  // after 1.5 s instead of 2.
  Tweens::NewSequence().Append(Tweens::LocalMoveX(t, 1, 1)).Append(Tweens::LocalMoveX(t, 3, 1));
  w.Run(1.5, 0.25);
  EXPECT_NEAR(Pos(w.o).x, 2, 1e-5f) << "the second move starts where the first ended";
  w.Run(0.5, 0.25);
  EXPECT_FLOAT_EQ(Pos(w.o).x, 3);
}

TEST(Sequence, OneBigFrameStillPlaysEveryStepInOrder) {
  SequenceWorld w;
  Transform& t = w.o.transform();
  Log log;
  Tweens::NewSequence()
      .Append(Tweens::LocalMoveX(t, 1, 0.05f).OnComplete([&] { log.push_back("a"); }))
      .AppendCallback([&] { log.push_back("cb"); })
      .Append(Tweens::LocalMoveX(t, 3, 0.05f).OnStart([&] { log.push_back("b starts at " + std::to_string(int(Pos(w.o).x))); }))
      .OnComplete([&] { log.push_back("done"); });
  // The whole sequence lasts 0.1 s, so this frame passes its end. The second tween's OnStart still
  // reads x as 1, which shows that the first was brought to its end value beforehand.
  w.engine.Frame(0.25);
  EXPECT_EQ(log, (Log{"a", "cb", "b starts at 1", "done"}));
  EXPECT_FLOAT_EQ(Pos(w.o).x, 3);
}

TEST(Sequence, RestartLoopsRewindTheChildrenAndRepeatCallbacks) {
  SequenceWorld w;
  Transform& t = w.o.transform();
  Log log;
  int childStarts = 0, childCompletes = 0;
  Sequence seq = Tweens::NewSequence()
                     .Append(Tweens::LocalMoveX(t, 1, 1)
                                 .OnStart([&] { ++childStarts; })
                                 .OnComplete([&] { ++childCompletes; }))
                     .InsertCallback(0, [&] { log.push_back("begin"); })
                     .AppendCallback([&] { log.push_back("end"); })
                     .SetLoops(2)
                     .OnStepComplete([&] { log.push_back("loop"); })
                     .OnComplete([&] { log.push_back("done"); });
  w.Run(1.5, 0.25);
  EXPECT_NEAR(Pos(w.o).x, 0.5f, 1e-5f) << "the second loop starts over";
  // The callback at 0 fires again as the second loop begins, after the step callback of the first
  // loop.
  EXPECT_EQ(log, (Log{"begin", "end", "loop", "begin"}));
  w.Run(0.5, 0.25);
  EXPECT_EQ(log, (Log{"begin", "end", "loop", "begin", "end", "loop", "done"}));
  EXPECT_FLOAT_EQ(Pos(w.o).x, 1);
  // A child's OnStart fires once for its life, but its OnComplete fires each time a loop reaches
  // its end.
  EXPECT_EQ(childStarts, 1);
  EXPECT_EQ(childCompletes, 2);
  EXPECT_FALSE(seq.IsActive());
}

TEST(Sequence, YoyoPlaysBackAndFiresCallbacksBothWays) {
  SequenceWorld w;
  Transform& t = w.o.transform();
  Log log;
  Tweens::NewSequence()
      .Append(Tweens::LocalMoveX(t, 1, 1))
      .Append(Tweens::LocalMoveY(t, 1, 1))
      .InsertCallback(0.5f, [&] { log.push_back("mid"); })
      .SetLoops(2, LoopType::Yoyo);
  // Two seconds forward and half a second back: y is on its way down, while x waits for its turn.
  w.Run(2.5, 0.25);
  EXPECT_NEAR(Pos(w.o).y, 0.5f, 1e-5f) << "coming back down the second tween first";
  EXPECT_FLOAT_EQ(Pos(w.o).x, 1);
  w.Run(1.0, 0.25);
  EXPECT_NEAR(Pos(w.o).x, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(Pos(w.o).y, 0);
  w.Run(0.5, 0.25);
  EXPECT_EQ(Pos(w.o), Vec3(0)) << "back at the start";
  // Passed at 0.5 s going forward and at 3.5 s coming back.
  EXPECT_EQ(log, (Log{"mid", "mid"}));
}

TEST(Sequence, EasingOnTheTimeline) {
  SequenceWorld w;
  Transform& t = w.o.transform();
  Tweens::NewSequence().Append(Tweens::LocalMoveX(t, 4, 1)).Append(Tweens::LocalMoveX(t, 8, 1)).SetEase(Ease::InQuad);
  // The ease bends the time of the whole two-second timeline: half of it eases to 0.25, which is
  // 0.5 s, so the first move is at half of 4.
  w.Run(1, 0.25);
  EXPECT_NEAR(Pos(w.o).x, 2, 1e-5f) << "half time is a quarter of the timeline";
}

TEST(Sequence, DelayAndNesting) {
  SequenceWorld w;
  Transform& t = w.o.transform();
  Log log;
  Sequence inner = Tweens::NewSequence()
                       .Append(Tweens::LocalMoveX(t, 1, 0.5f))
                       .Append(Tweens::LocalMoveX(t, 0, 0.5f))
                       .SetLoops(2);
  Sequence outer = Tweens::NewSequence()
                       .Append(inner)
                       .Append(Tweens::LocalMoveY(t, 1, 0.5f))
                       .SetDelay(0.5f)
                       .OnStart([&] { log.push_back("start"); });
  // The inner sequence counts with both of its loops, 2 s, plus 0.5 s for the y move. The delay is
  // not part of the duration.
  EXPECT_FLOAT_EQ(outer.duration(), 2.5f);
  w.Run(0.25, 0.25);
  EXPECT_TRUE(log.empty()) << "still in the delay";
  // One second in all, less the delay, is 0.5 s of timeline: the inner sequence has just reached x
  // = 1.
  w.Run(0.75, 0.25);
  EXPECT_EQ(log, (Log{"start"}));
  EXPECT_NEAR(Pos(w.o).x, 1, 1e-5f);
  // Now 1.5 s into the timeline, at the same point of the inner sequence's second loop.
  w.Run(1.0, 0.25);
  EXPECT_NEAR(Pos(w.o).x, 1, 1e-5f) << "the inner sequence's second loop";
  w.Run(1.0, 0.25);
  EXPECT_NEAR(Pos(w.o).x, 0, 1e-5f);
  EXPECT_NEAR(Pos(w.o).y, 1, 1e-5f);
  EXPECT_FALSE(inner.IsActive());
}

TEST(Sequence, KillingASequenceKillsItsTweensAndNestedTweensObeyTheirSequence) {
  SequenceWorld w;
  Transform& t = w.o.transform();
  engine::testing::LogCapture logs;
  int childKills = 0, childCompletes = 0;
  Tween child = Tweens::LocalMoveX(t, 1, 1).OnKill([&] { ++childKills; }).OnComplete([&] { ++childCompletes; });
  Sequence seq = Tweens::NewSequence().Append(child).Append(Tweens::LocalMoveY(t, 1, 1));
  EXPECT_TRUE(child.IsInSequence());
  w.Run(0.5, 0.25);
  // None of these three calls takes effect on a nested tween. They are logged, and the checks
  // below show the move still running and the loop count still 1.
  child.Kill();
  child.Pause();
  child.SetLoops(3);
  EXPECT_TRUE(logs.Contains("in a sequence"));
  w.Run(0.25, 0.25);
  EXPECT_NEAR(Pos(w.o).x, 0.75f, 1e-5f) << "the nested tween kept going";
  EXPECT_EQ(child.loops(), 1);
  EXPECT_EQ(Tweens::Kill(&t), 0) << "group operations leave nested tweens to their sequence";
  // Killing the sequence passes on to its children: their OnKill fires, but OnComplete doesn't, as
  // the move was cut short.
  seq.Kill();
  EXPECT_FALSE(child.IsActive());
  EXPECT_EQ(childKills, 1);
  EXPECT_EQ(childCompletes, 0);
  w.Run(1, 0.25);
  // Killing leaves the object where it was, neither rewound nor moved to the end value.
  EXPECT_NEAR(Pos(w.o).x, 0.75f, 1e-5f);
  EXPECT_FLOAT_EQ(Pos(w.o).y, 0);
}

TEST(Sequence, RefusedAdditionsAreLoggedAndChangeNothing) {
  SequenceWorld w;
  Transform& t = w.o.transform();
  engine::testing::LogCapture logs;
  Tween playing = Tweens::LocalMoveX(t, 1, 1);
  // One frame is enough to start the tween, after which a sequence no longer accepts it.
  w.engine.Frame(0.25);
  Sequence a = Tweens::NewSequence().Append(playing);
  EXPECT_TRUE(logs.Contains("already started"));
  EXPECT_FLOAT_EQ(a.duration(), 0);

  Tween fresh = Tweens::LocalMoveY(t, 1, 1);
  Sequence b = Tweens::NewSequence().Append(fresh);
  // The tween already belongs to b, and a tween can be in one sequence only.
  a.Append(fresh);
  EXPECT_TRUE(logs.Contains("already in a sequence"));
  b.Append(b);
  EXPECT_TRUE(logs.Contains("cannot contain itself"));

  w.engine.Frame(0.25);  // b starts
  // Both additions are refused, so the duration below is still that of the single y move.
  b.Append(Tweens::LocalMoveZ(t, 1, 1)).AppendInterval(3);
  EXPECT_TRUE(logs.Contains("cannot change once it has started"));
  EXPECT_FLOAT_EQ(b.duration(), 1);
  // Looping forever is fine for a tween on its own, but it would give the sequence no end. The
  // tween is still added, with the length of a single pass.
  Tween endless = Tweens::ScaleX(t, 2, 0.5f).SetLoops(-1);
  Sequence c = Tweens::NewSequence().Append(endless);
  EXPECT_TRUE(logs.Contains("cannot loop forever"));
  EXPECT_FLOAT_EQ(c.duration(), 0.5f);
}

TEST(Sequence, PrependPutsTweensAndCallbacksFirst) {
  SequenceWorld w;
  Transform& t = w.o.transform();
  Log log;
  Tweens::NewSequence()
      .Append(Tweens::LocalMoveX(t, 1, 1))
      .AppendCallback([&] { log.push_back("after x"); })
      .Prepend(Tweens::LocalMoveY(t, 1, 0.5f))
      .PrependCallback([&] { log.push_back("first"); });
  // The prepended y move takes the first 0.5 s and pushes x and its callback back by as much. The
  // later PrependCallback goes in front of that and takes no time.
  w.Run(0.5, 0.25);
  EXPECT_FLOAT_EQ(Pos(w.o).y, 1);
  EXPECT_FLOAT_EQ(Pos(w.o).x, 0);
  EXPECT_EQ(log, (Log{"first"}));
  w.Run(1, 0.25);
  EXPECT_FLOAT_EQ(Pos(w.o).x, 1);
  EXPECT_EQ(log, (Log{"first", "after x"}));
}

TEST(Sequence, CallbacksMayKillTheirOwnSequenceMidway) {
  SequenceWorld w;
  Transform& t = w.o.transform();
  // Declared before it is assigned because the callback captures it by reference; by the time the
  // callback runs, it refers to the finished sequence.
  Sequence seq;
  int laterStarts = 0;
  seq = Tweens::NewSequence()
            .Append(Tweens::LocalMoveX(t, 1, 0.5f))
            .AppendCallback([&] { seq.Kill(); })
            .Append(Tweens::LocalMoveY(t, 1, 0.5f).OnStart([&] { ++laterStarts; }));
  // Runs well past the full length, so a y move that survived the kill would have shown up.
  w.Run(2, 0.25);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(laterStarts, 0);
  EXPECT_FLOAT_EQ(Pos(w.o).x, 1);
  EXPECT_FLOAT_EQ(Pos(w.o).y, 0);
}

TEST(Sequence, OnlyCallbacksCompleteInOneStep) {
  SequenceWorld w;
  Log log;
  Sequence seq = Tweens::NewSequence()
                     .AppendCallback([&] { log.push_back("a"); })
                     .AppendCallback([&] { log.push_back("b"); })
                     .SetLoops(2)
                     .OnComplete([&] { log.push_back("done"); });
  // The timeline has no length, so a single frame plays both loops and completes the sequence.
  w.engine.Frame(0.25);
  EXPECT_EQ(log, (Log{"a", "b", "a", "b", "done"}));
  EXPECT_FALSE(seq.IsActive());
}

TEST(Sequence, RestartAfterCompletingPlaysAgainFromTheStart) {
  SequenceWorld w;
  Transform& t = w.o.transform();
  Log log;
  Sequence seq = Tweens::NewSequence()
                     .Append(Tweens::LocalMoveX(t, 1, 0.5f))
                     .Append(Tweens::LocalMoveX(t, 2, 0.5f))
                     .InsertCallback(0, [&] { log.push_back("begin"); })
                     .SetAutoKill(false);
  // A quarter second beyond the end. Without SetAutoKill(false) the sequence would be gone by now
  // and could not be restarted.
  w.Run(1.25, 0.25);
  EXPECT_TRUE(seq.IsComplete());
  EXPECT_FLOAT_EQ(Pos(w.o).x, 2);
  seq.Restart();
  // Read before another frame is played, so the rewind is done by Restart itself.
  EXPECT_FLOAT_EQ(Pos(w.o).x, 0) << "rewound to the first tween's start";
  // Puts the second move at its half, between 1 and 2, and lets the callback at 0 fire a second
  // time.
  w.Run(0.75, 0.25);
  EXPECT_NEAR(Pos(w.o).x, 1.5f, 1e-5f);
  EXPECT_EQ(log, (Log{"begin", "begin"}));
}

}  // namespace
