/*
 * Checks the clip parser and the curves it builds, mostly from JSON written inside the tests. A
 * text goes through ParseAnimationClip, and the resulting tracks are evaluated at times picked so
 * that a wrong interpolation mode, slope or wrap gives a clearly different number. Rejected texts
 * are checked through the error string the parser fills in. The last test takes the longer route,
 * from files in a temporary folder through the resource loader, where a failure shows up in the
 * log instead.
 */
#include <gtest/gtest.h>

#include "engine/anim/clip.h"
#include "engine/anim/tests/anim_fixtures.h"

using namespace engine;
using namespace engine::testing;

namespace {

// A failed parse is recorded with the parser's own message, so the JSON fault can be read straight
// from the test output.
std::shared_ptr<AnimationClip> Parse(const std::string& text) {
  std::string error;
  auto clip = ParseAnimationClip(text, error);
  EXPECT_TRUE(clip) << error;
  return clip;
}

float Degrees(const Quat& a, const Quat& b) { return math::Angle(a, b); }

}  // namespace

TEST(AnimationClip, PositionKeysFollowTheirInterpolation) {
  // Keys 0 → 10 → 10 → 0; the value at t = 0.25 tells the modes apart.
  struct Case {
    const char* mode;
    float at025;
  };
  // 0.25 is half way from the key 0 at t = 0 to the key 10 at t = 0.5. Linear gives 5, step still
  // holds 0, and flat also gives 5 because its ease is symmetric, which is why flat needs the
  // separate check below.
  for (Case c : {Case{"linear", 5.0f}, Case{"step", 0.0f}, Case{"flat", 5.0f}}) {
    auto clip = Parse(std::string(R"({"length": 1.5, "interpolation": ")") + c.mode + R"(", "bones": {"B":
        {"position": [[0, 0, 0, 0], [0.5, 10, 0, 0], [1, 10, 0, 0], [1.5, 0, 0, 0]]}}})");
    const VectorCurve& p = clip->tracks[0].position;
    EXPECT_NEAR(p.Evaluate(0.25f).x, c.at025, 1e-4) << c.mode;
    EXPECT_NEAR(p.Evaluate(0.5f).x, 10, 1e-4) << c.mode << ": passes through its keys";
    // Between two equal keys the curve has to stay level; a slope carried over from the rise
    // before would push it past 10 here.
    EXPECT_NEAR(p.Evaluate(0.75f).x, 10, 1e-4) << c.mode;
    EXPECT_NEAR(p.Evaluate(2.0f).x, 0, 1e-4) << c.mode << ": holds the last key";
  }
  // Flat eases: slow at its keys, unlike linear.
  auto flat = Parse(R"({"bones": {"B": {"position": [[0, 0, 0, 0], [1, 10, 0, 0]]}}, "interpolation": "flat"})");
  // Linear would give 1.0 at t = 0.1. A cubic with zero slope at both ends gives 10 * (3 * 0.01 -
  // 2 * 0.001) = 0.28.
  EXPECT_LT(flat->tracks[0].position.Evaluate(0.1f).x, 0.5f);
}

TEST(AnimationClip, SmoothKeysCarryTheirSlopeThroughTheLoopSeam) {
  // One sine-like cycle. With the ends wrapped, the slope at the seam is the same on both sides.
  const char* keys = R"([[0, 0, 0, 0], [0.25, 1, 0, 0], [0.5, 0, 0, 0], [0.75, -1, 0, 0], [1, 0, 0, 0]])";
  // No interpolation is named, so both clips use the default mode and differ only in the loop
  // flag.
  auto looped = Parse(std::string(R"({"length": 1, "loop": true, "bones": {"B": {"position": )") + keys + "}}}");
  auto once = Parse(std::string(R"({"length": 1, "loop": false, "bones": {"B": {"position": )") + keys + "}}}");
  const VectorCurve& p = looped->tracks[0].position;
  // Both samples lie 0.02 from the seam, one on each side, so a shared slope makes them equal and
  // opposite.
  float after = p.Evaluate(0.02f).x, before = p.Evaluate(0.98f).x;
  EXPECT_GT(after, 0.06f);
  EXPECT_NEAR(after, -before, 1e-4);
  EXPECT_NEAR(p.Evaluate(0.25f).x, 1, 1e-5);
  // Across the seam the neighbours are -1 at 0.75 and 1 at 0.25, a slope of 4, which takes a cubic
  // to about 0.086 at t = 0.02. Starting with no slope it reaches about 0.018, well under a third
  // of that.
  EXPECT_LT(once->tracks[0].position.Evaluate(0.02f).x, after / 3) << "a clip that doesn't loop starts flat";
}

TEST(AnimationClip, RotationsSlerpAndAcceptEulerOrQuaternions) {
  // A plain rotation key holds the time and then either three Euler angles in degrees or four
  // quaternion parts with w last, so [0, 0, 0, 0, 1] is no rotation at time 0. The object form
  // spells the same thing out.
  auto clip = Parse(R"({"length": 1, "bones": {
    "Euler": {"rotation": [[0, 0, 0, 0], [1, 0, 90, 0]], "interpolation": "linear"},
    "Quat":  {"rotation": [[0, 0, 0, 0, 1], {"time": 1, "value": {"quaternion": [0, 0.70710678, 0, 0.70710678]}}],
              "interpolation": "linear"},
    "Smooth": {"rotation": [[0, 0, 0, 0], [0.5, 0, 0, 120], [1, 0, 0, 0]]}}})");
  const RotationCurve& euler = clip->FindTrack("Euler")->rotation;
  const RotationCurve& quat = clip->FindTrack("Quat")->rotation;
  for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
    // Linear rotation turns at constant speed, so t = 0.3 must give 27°. Blending the parts
    // without slerp would drift from this between the keys.
    Quat expected = math::AngleAxis(90 * t, math::kUp);
    EXPECT_LT(Degrees(euler.Evaluate(t), expected), 0.01f) << t;
    EXPECT_LT(Degrees(quat.Evaluate(t), expected), 0.01f) << t;
  }
  // A smooth 120° swing passes its key and takes the short way back.
  const RotationCurve& smooth = clip->FindTrack("Smooth")->rotation;
  EXPECT_LT(Degrees(smooth.Evaluate(0.5f), math::Euler({0, 0, 120})), 0.01f);
  // The Quat constructor takes w first, so this is the identity. An even swing would be at 60°
  // here; the bounds leave room for easing but reject a curve that lags far behind or overshoots
  // its key.
  float quarter = Degrees(smooth.Evaluate(0.25f), Quat(1, 0, 0, 0));
  EXPECT_GT(quarter, 50);
  EXPECT_LT(quarter, 120);
}

TEST(AnimationClip, LengthLoopAndEvents) {
  // The events are listed out of time order on purpose, and the first scale key gives one number
  // for all three axes.
  auto clip = Parse(R"({"loop": true, "bones": {"B": {"scale": [[0, 1], [2, 3, 3, 3]]}},
    "events": [{"time": 1.5, "function": "Late"}, {"time": 0.5, "function": "Step", "parameter": 2}]})");
  EXPECT_FLOAT_EQ(clip->length, 2) << "without a length, the last key decides it";
  EXPECT_TRUE(clip->loop);
  // Half way between scale 1 and scale 3.
  EXPECT_EQ(clip->tracks[0].scale.Evaluate(1).y, 2);
  ASSERT_EQ(clip->events.size(), 2u);
  // "Step" at 0.5 comes before "Late" at 1.5, so the events were sorted by time.
  EXPECT_EQ(clip->events[0].function, "Step");
  EXPECT_EQ(std::get<int>(clip->events[0].parameter), 2);
  // TimeAt takes a position in clip lengths: 1.25 * 2 s = 2.5 s, which wraps to 0.5 s.
  EXPECT_FLOAT_EQ(clip->TimeAt(1.25f), 0.5f) << "looping clips wrap";
  clip->loop = false;
  EXPECT_FLOAT_EQ(clip->TimeAt(1.25f), 2.0f) << "others hold their end";
}

TEST(AnimationClip, MalformedClipsSayWhy) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Each reason is a fragment of the expected message, so the wording around it may change without
  // breaking the case. The misspelt field names are part of the input.
  const Case cases[] = {
      {R"({"length": 1, "bones": {"B": {"position": [[0, 1, 2]]}}})", "bone \"B\".position[0]: a position key is [time, x, y, z]"},
      {R"({"length": 1, "bones": {"B": {"rotation": [[0, 1, 2]]}}})", "a rotation key is [time, x, y, z]"},
      {R"({"length": 1, "bones": {"B": {"spin": [[0, 1, 2, 3]]}}})", "unknown channel \"spin\""},
      {R"({"length": 1, "bones": {"B": {"position": []}}})", "non-empty list of keys"},
      {R"({"length": 1, "interpolation": "bouncy"})", "interpolation must be"},
      {R"({"length": 0})", "length must be above 0"},
      {R"({"bones": {}})", "the clip has no length"},
      {R"({"length": 1, "bones": {"B": {"position": [[2, 0, 0, 0]]}}})", "after the clip's length"},
      {R"({"length": 1, "lenght": 2})", "unknown field \"lenght\""},
      {R"({"length": 1, "events": [{"time": 0.5}]})", "events[0]: an event needs \"time\" and \"function\""},
      {R"({"length": 1, "bones": {"B": {"position": [{"time": 0, "value": [1, 2, 3], "ease": 1}]}}})", "unknown key field \"ease\""},
      {R"({"length": 1, "bones": )", "parse error"},
      {R"([1, 2])", "a clip must be a JSON object"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseAnimationClip(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << "\n  got: " << error;
  }
}

TEST(AnimationClip, LoadsByPathAndReportsTheFileOfABrokenOne) {
  TempDir dir;
  dir.Write("Anims/Wave.anim.json", R"({"length": 1, "bones": {"Arm": {"rotation": [[0, 0, 0, 0]]}}})");
  dir.Write("Anims/Broken.anim.json", R"({"length": -1})");
  AnimEngine ae({dir.path()});
  auto wave = ae.resources().Load<AnimationClip>("Anims/Wave");
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->name, "Wave");
  // Capture has to begin before the broken clip is loaded, because the loader returns just an
  // empty pointer and puts the reason in the log.
  LogCapture log;
  EXPECT_FALSE(ae.resources().Load<AnimationClip>("Anims/Broken"));
  EXPECT_TRUE(log.Contains("Broken.anim.json: length must be above 0")) << ::testing::PrintToString(log.lines);
}
