/*
 * Checks how curves interpolate and wrap, then how they behave as easing. The first tests evaluate
 * curves directly, most of them against values worked out by hand. The later ones go through
 * EvaluateNormalized and through running tweens, including a curve loaded from a content file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/content/tests/fixtures.h"
#include "engine/core/curve.h"
#include "engine/tween/ease.h"
#include "engine/tween/tests/tween_fixture.h"

using namespace engine;
using engine::testing::TweenWorld;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A curve from (0, 0) to (1, 1). Only the tangents facing the segment are parameters; the outer
// two are 0, as they have no part in the shape between the keys.
Curve TwoKeys(float outTangent, float inTangent, CurveWrap wrap = CurveWrap::Clamp) {
  return Curve({{0, 0, 0, outTangent}, {1, 1, inTangent, 0}}, wrap);
}

struct ShapeCase {
  const char* name;
  float outTangent, inTangent;
  float t, expected;
};

// Hermite basis on one unit segment: h01 = 3s^2 - 2s^3, h10 = s^3 - 2s^2 + s, h11 = s^3 - s^2.
const ShapeCase kShapes[] = {
    {"flat ends: slow start", 0, 0, 0.25f, 0.15625f},
    {"flat ends: middle", 0, 0, 0.5f, 0.5f},
    {"flat ends: slow finish", 0, 0, 0.75f, 0.84375f},
    {"unit tangents: a straight line", 1, 1, 0.3f, 0.3f},
    {"unit tangents: a straight line", 1, 1, 0.8f, 0.8f},
    {"steep start", 3, 0, 0.25f, 0.578125f},
    {"steep finish", 0, 3, 0.75f, 0.421875f},
    {"stepped: holds the first value", kInf, 0, 0.99f, 0.0f},
};

// For the steep start at 0.25, h01 is 0.15625 and h10 is 0.140625, so the result is 0.15625 + 3 *
// 0.140625 = 0.578125.
TEST(Curve, TangentsShapeEachSegment) {
  for (const auto& c : kShapes) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.t));
    EXPECT_NEAR(TwoKeys(c.outTangent, c.inTangent).Evaluate(c.t), c.expected, 1e-5f);
  }
}

struct WrapCase {
  CurveWrap wrap;
  float t, expected;
};

// Unit tangents make the curve a straight line, so the expected value is simply the wrapped time.
// Loop takes -0.25 to 0.75, while PingPong reflects it to 0.25 and 1.25 to 0.75.
TEST(Curve, WrapModesDecideOutsideTheKeys) {
  const WrapCase cases[] = {
      {CurveWrap::Clamp, -0.5f, 0},     {CurveWrap::Clamp, 1.5f, 1},
      {CurveWrap::Loop, 1.25f, 0.25f},  {CurveWrap::Loop, -0.25f, 0.75f}, {CurveWrap::Loop, 3.5f, 0.5f},
      {CurveWrap::PingPong, 1.25f, 0.75f}, {CurveWrap::PingPong, 2.25f, 0.25f},
      {CurveWrap::PingPong, -0.25f, 0.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("wrap " + std::to_string(int(c.wrap)) + " at " + std::to_string(c.t));
    EXPECT_NEAR(TwoKeys(1, 1, c.wrap).Evaluate(c.t), c.expected, 1e-5f);
  }
}

TEST(Curve, DoorCurveIsASymmetricSThatRestsAtBothEnds) {
  const Curve door({{0, 0, 0, 0}, {1, 1, 0, 0}});
  // Below the first value, so the first comparison passes.
  float prev = -1;
  for (int i = 0; i <= 100; ++i) {
    const float t = i / 100.0f;
    const float v = door.Evaluate(t);
    EXPECT_GE(v, prev) << "never swings back, at " << t;
    EXPECT_NEAR(v + door.Evaluate(1 - t), 1, 1e-5f) << "symmetric about the middle, at " << t;
    prev = v;
  }
  // The cubic gives about 0.0003 here, where a straight line would give 0.01.
  EXPECT_LT(door.Evaluate(0.01f), 0.001f) << "starts at rest";
  EXPECT_GT(door.Evaluate(0.99f), 0.999f) << "arrives at rest";
}

TEST(Curve, BumpGoesAboveOneAndSettlesBack) {
  const Curve bump({{0, 0, 0, 0}, {0.6f, 1.15f, 0, 0}, {1, 1, 0, 0}});
  float peak = 0, peakAt = 0;
  for (int i = 0; i <= 100; ++i) {
    const float v = bump.Evaluate(i / 100.0f);
    // Sample 60 falls on the key at 0.6, so the exact peak is among the samples.
    if (v > peak) peak = v, peakAt = i / 100.0f;
  }
  EXPECT_NEAR(peak, 1.15f, 1e-5f);
  EXPECT_NEAR(peakAt, 0.6f, 1e-5f) << "flat tangents put the peak on the key";
  // Halfway down from 1.15 to 1, about 1.075.
  EXPECT_GT(bump.Evaluate(0.8f), 1.0f);
  EXPECT_FLOAT_EQ(bump.Evaluate(1), 1);
  EXPECT_FLOAT_EQ(bump.Evaluate(5), 1) << "clamped after the last key";
}

TEST(Curve, NormalizedEvaluationSpansTheKeys) {
  // Keys at times 2 and 4: t = 0.25 becomes time 2.5, where the value is 12.5.
  const Curve late = Curve::Linear(2, 10, 4, 20);
  EXPECT_NEAR(EvaluateNormalized(late, 0), 10, 1e-4f);
  EXPECT_NEAR(EvaluateNormalized(late, 0.25f), 12.5f, 1e-4f);
  EXPECT_NEAR(EvaluateNormalized(late, 1), 20, 1e-4f);
  EXPECT_FLOAT_EQ(EvaluateNormalized(Curve(), 0.3f), 0.3f) << "no keys: linear";
}

TEST(Curve, TweenEasedByACurveFollowsIt) {
  TweenWorld w;
  auto& o = w.Make();
  const Curve bump({{0, 0, 0, 0}, {0.6f, 1.15f, 0, 0}, {1, 1, 0, 0}});
  Tween t = Tweens::LocalMoveX(o.transform(), 10, 1).SetEase(bump);
  // The tween lasts one second, so 0.6 s lands on the 1.15 key, and 1.15 times the distance of 10
  // is 11.5.
  w.Run(0.6, 0.05);
  EXPECT_NEAR(o.transform().localPosition().x, 11.5f, 1e-3f) << "past the end value, as the curve is";
  w.Run(0.4, 0.05);
  EXPECT_NEAR(o.transform().localPosition().x, 10, 1e-4f);
  EXPECT_FALSE(t.IsActive());
}

TEST(Curve, CurveResourceFromContentEasesATween) {
  // Declared before the engine so that it is destroyed after it, and the folder outlives whatever
  // reads from it.
  engine::testing::TempDir dir;
  dir.Write("Curves/Slam.curve.json", R"({"keys": [[0, 0, 0, 0], [0.5, 1, 0, 0], [1, 0.5, 0, 0]]})");
  engine::testing::ContentEngine ce(dir.path());
  // Adds the tween manager and its frame subscriptions; the tween below advances through them when
  // Frame runs.
  InstallTween(ce.engine, {});
  auto curve = ce.resources().Load<Curve>("Curves/Slam");
  ASSERT_TRUE(curve);
  auto& o = ce.engine.scene().CreateObject("o");
  Tweens::Scale(o.transform(), 3, 2).SetEase(curve);  // from 1 to 3, so progress p gives 1 + 2p
  // Ten frames of 0.1 s are half of the two-second tween, so the curve is read at 0.5, its highest
  // key.
  for (int i = 0; i < 10; ++i) ce.engine.Frame(0.1);
  EXPECT_NEAR(o.transform().localScale().y, 3, 1e-4f) << "progress 1 at the curve's middle key";
  for (int i = 0; i < 10; ++i) ce.engine.Frame(0.1);
  EXPECT_NEAR(o.transform().localScale().y, 2, 1e-4f) << "the curve ends at 0.5";
}

}  // namespace
