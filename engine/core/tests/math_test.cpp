/*
 * Rotations are checked by what they do to vectors, not by their components, since a quaternion
 * and its negative are the same rotation. The Euler tests fix the conventions that other code
 * relies on: left-handed axes, angles in degrees and the order of turns. The scalar and colour
 * tests cover wrapping, clamping and malformed input.
 */
#include <gtest/gtest.h>

#include "engine/core/math.h"

using namespace engine;

namespace {
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, LeftHandedTurns) {
  struct Case {
    Vec3 euler, input, expected;
  };
  const Case cases[] = {
      {{0, 90, 0}, math::kForward, math::kRight},   // yaw right: forward turns to +x
      {{90, 0, 0}, math::kForward, -math::kUp},     // pitch down: forward dips to -y
      {{0, 0, 90}, math::kRight, math::kUp},        // roll: right turns to +y
      {{0, 180, 0}, math::kRight, -math::kRight},
  };
  for (const Case& c : cases) ExpectVec(math::Euler(c.euler) * c.input, c.expected);
}

TEST(Math, EulerOrderIsZThenXThenY) {
  Vec3 e(30, 40, 50);
  // The rightmost factor acts on the vector first, so this turns about z, then x, then y.
  Quat composed = math::AngleAxis(e.y, math::kUp) * math::AngleAxis(e.x, math::kRight) *
                  math::AngleAxis(e.z, math::kForward);
  Vec3 v(0.3f, -0.2f, 0.9f);
  ExpectVec(math::Euler(e) * v, composed * v);
}

TEST(Math, EulerRoundTrips) {
  const Vec3 angles[] = {{10, 20, 30}, {350, 5, 270}, {45, 300, 0}, {0, 0, 0}, {80, 170, 10}};
  for (const Vec3& e : angles) {
    Vec3 back = math::ToEuler(math::Euler(e));
    // Compare as rotations: Euler triples are not unique.
    EXPECT_LT(math::Angle(math::Euler(back), math::Euler(e)), 1e-2f) << e.x << "," << e.y << "," << e.z;
    // The triple itself can be compared because each x here is within 90 degrees of zero (350
    // counts as -10) and the angles come back in 0..360.
    ExpectVec(back, e, 1e-2f);
  }
}

TEST(Math, LookRotationFacesForwardWithUpKept) {
  Quat q = math::LookRotation({1, 0, 0});
  ExpectVec(q * math::kForward, {1, 0, 0});
  ExpectVec(q * math::kUp, {0, 1, 0});
  // A zero direction has nothing to face and leaves forward where it was.
  ExpectVec(math::LookRotation({0, 0, 0}) * math::kForward, math::kForward);
  // Straight up still gives a valid rotation.
  ExpectVec(math::LookRotation({0, 1, 0}) * math::kForward, {0, 1, 0});
}

TEST(Math, ScalarHelpers) {
  // The shortest signed turn: from 350 to 10 goes up through 360, which is +20 and not -340.
  EXPECT_FLOAT_EQ(math::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(math::DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(math::Lerp(0, 10, 2), 10);
  // An empty span gives 0 instead of dividing by zero.
  EXPECT_FLOAT_EQ(math::InverseLerp(5, 5, 3), 0);
  // With length 2, a value of 3 climbs to 2 and comes back down to 1.
  EXPECT_FLOAT_EQ(math::PingPong(3, 2), 1);
  EXPECT_FLOAT_EQ(math::MoveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(math::MoveTowards(9, 10, 3), 10);
}

TEST(Math, ColorFromHex) {
  Color c;
  ASSERT_TRUE(Color::FromHex("#ff800080", c));
  EXPECT_FLOAT_EQ(c.r, 1);
  EXPECT_NEAR(c.g, 128 / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(c.b, 0);
  EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6);
  for (const char* bad : {"", "ff8000", "#ff80", "#gg0000", "#12345678901"}) EXPECT_FALSE(Color::FromHex(bad, c)) << bad;
}
