// Simulation: gravity, velocities, forces, constraints, kinematic bodies, compounds, materials,
// sleeping, enabling and disabling, determinism, and a yard full of boxes.

#include <cmath>

#include "engine/core/scene.h"
#include "fixtures.h"

using namespace engine;
using namespace engine::testing;

namespace {

// The axes are judged one by one, so an error of just under tolerance on all three at once still
// passes.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance, const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace

// Velocities are in units per second. The last field is compared after 50 steps of 0.02 s, with
// the case name attached to a failure.
struct GravityCase {
  const char* name;
  bool useGravity;
  Vec3 gravity;
  Vec3 startVelocity;
  Vec3 velocityAfterOneSecond;
};

// Gravity adds 9.81 * 0.02 = 0.1962 to the speed per step, which comes to 9.81 after 50 steps. The
// x and z parts must come through unchanged, so the test also relies on a new ball having no
// noticeable drag.
TEST(Physics, VelocityAfterOneSecondFollowsGravitySetting) {
  const GravityCase cases[] = {
      {"gravity off keeps its velocity", false, Vec3(0, -9.81f, 0), Vec3(3, 0, -2), Vec3(3, 0, -2)},
      {"default gravity", true, Vec3(0, -9.81f, 0), Vec3(3, 0, -2), Vec3(3, -9.81f, -2)},
      {"gravity set sideways", true, Vec3(0, 0, 5), Vec3(0, 1, 0), Vec3(0, 1, 5)},
  };
  for (const GravityCase& c : cases) {
    PhysicsEngine pe;
    // Checks the default of a new world before the case replaces it.
    EXPECT_EQ(pe.world().gravity(), Vec3(0, -9.81f, 0));
    pe.world().SetGravity(c.gravity);
    SphereCollider& ball = pe.Ball("Ball", Vec3(0, 50, 0));
    Rigidbody* rb = ball.object().GetComponent<Rigidbody>();
    rb->useGravity = c.useGravity;
    rb->SetVelocity(c.startVelocity);
    pe.Seconds(1);
    ExpectNear(rb->velocity(), c.velocityAfterOneSecond, 1e-3f, c.name);
    // The position is compared just for the case without gravity, where the path is a straight
    // line ending at (3, 50, -2). Under gravity the distance fallen would depend on how the steps
    // are integrated.
    if (!c.useGravity) ExpectNear(ball.transform().position(), Vec3(0, 50, 0) + c.startVelocity, 1e-3f, c.name);
  }
}

TEST(Physics, DynamicBodyWritesItsPoseToTheTransform) {
  PhysicsEngine pe;
  SphereCollider& ball = pe.Ball("Ball", Vec3(1, 10, 2));
  pe.Seconds(0.5f);
  Rigidbody* rb = ball.object().GetComponent<Rigidbody>();
  // Half a second of free fall covers about 1.2, so the ball is well below 9 by now. Gravity acts
  // on y alone, which is why x may be compared almost exactly.
  EXPECT_LT(ball.transform().position().y, 9.0f);
  ExpectNear(ball.transform().position(), rb->position(), 1e-5f);
  EXPECT_FLOAT_EQ(ball.transform().position().x, 1);
}

TEST(Physics, DragTakesItsShareOfVelocityEachStep) {
  PhysicsEngine pe;
  SphereCollider& ball = pe.Ball("Ball", Vec3(0, 50, 0));
  Rigidbody* rb = ball.object().GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->drag = 1;
  rb->SetVelocity(Vec3(10, 0, 0));
  pe.Seconds(1);
  // 2% of the velocity goes each 0.02 s step.
  EXPECT_NEAR(rb->velocity().x, 10 * std::pow(0.98f, 50.0f), 0.02f);
}

// The changes are pushes given once at the start. The expected values are what is left of them on
// the axes that are still free.
struct FreezeCase {
  const char* name;
  RigidbodyConstraints constraints;
  Vec3 velocityChange, spinChange;
  Vec3 expectedVelocity, expectedSpin;
};

TEST(Physics, ConstraintsFreezeAxes) {
  RigidbodyConstraints px, ry, all;
  px.freezePositionX = true;
  ry.freezeRotationY = true;
  all.freezePositionX = all.freezePositionY = all.freezePositionZ = true;
  all.freezeRotationX = all.freezeRotationY = all.freezeRotationZ = true;
  const FreezeCase cases[] = {
      {"position x", px, Vec3(2, 3, 1), Vec3(0), Vec3(0, 3, 1), Vec3(0)},
      {"rotation y", ry, Vec3(0), Vec3(1, 2, 3), Vec3(0), Vec3(1, 0, 3)},
      {"everything", all, Vec3(2, 3, 1), Vec3(1, 2, 3), Vec3(0), Vec3(0)},
  };
  for (const FreezeCase& c : cases) {
    PhysicsEngine pe;
    SphereCollider& ball = pe.Ball("Ball", Vec3(0, 50, 0));
    Rigidbody* rb = ball.object().GetComponent<Rigidbody>();
    rb->useGravity = false;
    // The spin has to last a whole second unchanged, so nothing may damp it. A ball has the same
    // inertia about every axis, so a free spin such as (1, 0, 3) also keeps its direction.
    rb->angularDrag = 0;
    rb->constraints = c.constraints;
    // VelocityChange ignores mass and inertia, so the pushes can be compared directly with the
    // resulting velocity and spin.
    rb->AddForce(c.velocityChange, ForceMode::VelocityChange);
    rb->AddTorque(c.spinChange, ForceMode::VelocityChange);
    pe.Seconds(1);
    ExpectNear(rb->velocity(), c.expectedVelocity, 1e-4f, c.name);
    ExpectNear(rb->angularVelocity(), c.expectedSpin, 1e-4f, c.name);
    // With constant velocity, one second moves the ball by exactly that velocity: freezing x ends
    // at (0, 53, 1).
    ExpectNear(ball.transform().position(), Vec3(0, 50, 0) + c.expectedVelocity, 1e-3f, c.name);
  }
}

// Gravity stays on here, so the frozen axis has to cancel a force that acts in every step, not
// just a single push. Sliding along x must go on as usual.
TEST(Physics, FrozenHeightHoldsAgainstGravity) {
  PhysicsEngine pe;
  SphereCollider& ball = pe.Ball("Ball", Vec3(0, 5, 0));
  Rigidbody* rb = ball.object().GetComponent<Rigidbody>();
  rb->constraints.freezePositionY = true;
  rb->SetVelocity(Vec3(1, 0, 0));
  pe.Seconds(1);
  EXPECT_FLOAT_EQ(ball.transform().position().y, 5);
  EXPECT_NEAR(ball.transform().position().x, 1, 1e-3f);
}

TEST(Physics, ForceModesScaleByMassAndStepAsNamed) {
  struct Case {
    ForceMode mode;
    Vec3 expected;  // velocity after one step, for 2 kg and a push of (4, 0, 0)
  };
  // Force and Acceleration act over the 0.02 s step, the other two at once. Force and Impulse are
  // divided by the mass. The push of 4 therefore gives 0.04, 0.08, 2 and 4.
  const Case cases[] = {
      {ForceMode::Force, Vec3(4.0f / 2 * 0.02f, 0, 0)},
      {ForceMode::Acceleration, Vec3(4 * 0.02f, 0, 0)},
      {ForceMode::Impulse, Vec3(2, 0, 0)},
      {ForceMode::VelocityChange, Vec3(4, 0, 0)},
  };
  for (const Case& c : cases) {
    PhysicsEngine pe;
    Rigidbody* rb = pe.Ball("Ball", Vec3(0, 50, 0)).object().GetComponent<Rigidbody>();
    rb->useGravity = false;
    // The mass is a plain field, written just before the push and before any step, and the push
    // must already count with 2 kg.
    rb->mass = 2;
    rb->AddForce(Vec3(4, 0, 0), c.mode);
    pe.Steps(1);
    ExpectNear(rb->velocity(), c.expected, 1e-5f, "mode " + std::to_string(int(c.mode)));
  }
}

TEST(Physics, ExplosionPushesAwayHarderWhenCloser) {
  PhysicsEngine pe;
  pe.world().SetGravity(Vec3(0));
  // The spots are 1, 2, 3 and 6 away from the blast, nearest first. The loop below relies on that
  // order when it compares each speed with the one before; the last spot lies outside the radius
  // of 5.
  const Vec3 spots[] = {Vec3(1, 0, 0), Vec3(0, 0, -2), Vec3(-3, 0, 0), Vec3(0, 0, 6)};
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 4; ++i)
    bodies.push_back(pe.Ball("Ball" + std::to_string(i), spots[i], 0.25f).object().GetComponent<Rigidbody>());
  for (Rigidbody* rb : bodies) rb->AddExplosionForce(10, Vec3(0), 5, 0, ForceMode::Impulse);
  pe.Steps(1);
  // Larger than any speed here, so the first body passes the comparison.
  float lastSpeed = 1e9f;
  for (int i = 0; i < 3; ++i) {
    Vec3 v = bodies[size_t(i)]->velocity();
    float speed = glm::length(v);
    // A cosine above 0.999 allows less than 3 degrees between the velocity and the line away from
    // the blast.
    EXPECT_GT(glm::dot(glm::normalize(v), glm::normalize(spots[i])), 0.999f) << "away from the blast, body " << i;
    EXPECT_LT(speed, lastSpeed) << "farther is pushed less, body " << i;
    EXPECT_GT(speed, 0.5f);
    lastSpeed = speed;
  }
  EXPECT_EQ(bodies[3]->velocity(), Vec3(0)) << "outside the radius";
}

// Both balls are 2 away from the blast and get the same force, so the difference in height comes
// from the upwards modifier alone. The lifted ball must still be thrown outwards along z as well.
TEST(Physics, ExplosionUpwardsModifierThrowsUp) {
  PhysicsEngine pe;
  pe.world().SetGravity(Vec3(0));
  Rigidbody* level = pe.Ball("Level", Vec3(2, 0, 0), 0.25f).object().GetComponent<Rigidbody>();
  Rigidbody* lifted = pe.Ball("Lifted", Vec3(0, 0, 2), 0.25f).object().GetComponent<Rigidbody>();
  level->AddExplosionForce(10, Vec3(0), 5, 0, ForceMode::Impulse);
  lifted->AddExplosionForce(10, Vec3(0), 5, 2, ForceMode::Impulse);
  pe.Steps(1);
  EXPECT_NEAR(level->velocity().y, 0, 1e-5f);
  EXPECT_GT(lifted->velocity().y, 1.0f);
  EXPECT_GT(lifted->velocity().z, 1.0f);
}

TEST(Physics, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  PhysicsEngine pe;
  pe.Floor();
  BoxCollider& crate = pe.Box("Crate", Vec3(0, 0.5f, 0), Vec3(1), true);
  BoxCollider& pusher = pe.Box("Pusher", Vec3(-3, 0.5f, 0), Vec3(1), true);
  Rigidbody* rb = pusher.object().GetComponent<Rigidbody>();
  rb->isKinematic = true;
  pe.Seconds(0.5f);
  EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-6f) << "kinematic bodies do not fall";
  // The pusher covers 60 * 0.05 = 3 and ends at x = 0. It meets the crate when its centre reaches
  // x = -1, after 40 moves. The transform is moved before each step so that the step can turn the
  // move into a velocity.
  for (int i = 0; i < 60; ++i) {
    pusher.transform().Translate(Vec3(0.05f, 0, 0), Space::World);
    pe.Steps(1);
    ExpectNear(rb->position(), pusher.transform().position(), 1e-5f);
  }
  // A move of 0.05 in 0.02 s is 2.5 per second.
  EXPECT_NEAR(rb->velocity().x, 2.5f, 0.01f) << "its velocity is that of its moves";
  // Two boxes of width 1 touch when their centres are 1 apart; 0.9 leaves room for a little
  // overlap in the contact.
  EXPECT_GT(crate.transform().position().x, pusher.transform().position().x + 0.9f);
  EXPECT_GT(crate.transform().position().x, 0.5f) << "the crate was pushed";
}

TEST(Physics, MovePositionSweepsKinematicBodyAndTheTransformFollowsAfterTheStep) {
  PhysicsEngine pe;
  BoxCollider& box = pe.Box("Mover", Vec3(0, 3, 0), Vec3(1), true);
  Rigidbody* rb = box.object().GetComponent<Rigidbody>();
  rb->isKinematic = true;
  pe.Steps(1);
  // This sets a target for the next step and leaves the transform alone, as the check below shows.
  // The step then covers 0.1 in 0.02 s, hence the velocity of 5.
  rb->MovePosition(Vec3(0.1f, 3, 0));
  rb->MoveRotation(math::Euler(Vec3(0, 90, 0)));
  EXPECT_EQ(box.transform().position(), Vec3(0, 3, 0));
  pe.Steps(1);
  ExpectNear(box.transform().position(), Vec3(0.1f, 3, 0), 1e-5f);
  EXPECT_LT(math::Angle(box.transform().rotation(), math::Euler(Vec3(0, 90, 0))), 0.01f);
  ExpectNear(rb->velocity(), Vec3(5, 0, 0), 1e-2f);
}

TEST(Physics, MovedDynamicBodyContinuesFromItsNewPlace) {
  PhysicsEngine pe;
  SphereCollider& ball = pe.Ball("Ball", Vec3(0, 50, 0));
  Rigidbody* rb = ball.object().GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->SetVelocity(Vec3(1, 0, 0));
  pe.Steps(10);
  // Writing the transform of a dynamic body is a jump, not a sweep: the 20 units crossed must not
  // turn into velocity. Ten more steps at speed 1 add 0.2 from the new place.
  ball.transform().SetPosition(Vec3(-20, 5, 0));
  pe.Steps(10);
  ExpectNear(ball.transform().position(), Vec3(-20 + 0.2f, 5, 0), 1e-4f);
  ExpectNear(rb->velocity(), Vec3(1, 0, 0), 1e-5f);
}

// The body's object has no collider of its own, so shape and mass come from the foot, 2 to its
// right. The foot's centre falls from 2 to 0.5, and the object has to keep its offset and stay
// upright.
TEST(Physics, ChildCollidersJoinTheBodyAndItBalancesOnThem) {
  PhysicsEngine pe;
  pe.Floor();
  SceneObject& body = pe.Object("Body", Vec3(0, 2, 0));
  auto* rb = body.AddComponent<Rigidbody>();
  SceneObject& foot = pe.Object("Foot", Vec3(2, 2, 0), &body.transform());
  foot.AddComponent<BoxCollider>();
  pe.Seconds(2);
  // The mass sits in the child box, so the body stands on it instead of tipping over its origin.
  ExpectNear(rb->worldCenterOfMass(), foot.transform().position(), 1e-4f);
  EXPECT_NEAR(foot.transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(body.transform().position().x, foot.transform().position().x - 2, 1e-3f);
  EXPECT_LT(math::Angle(body.transform().rotation(), Quat(1, 0, 0, 0)), 1.0f);
  auto hit = pe.world().Raycast(Vec3(2, 5, 0), Vec3(0, -1, 0));
  ASSERT_TRUE(hit);
  // A hit on a compound names the child collider that was struck, while the rigidbody is the
  // parent's.
  EXPECT_EQ(hit->collider, foot.GetComponent<BoxCollider>());
  EXPECT_EQ(hit->rigidbody, rb);
}

TEST(Physics, SleepingBodyStaysUntilWoken) {
  PhysicsEngine pe;
  SphereCollider& ball = pe.Ball("Ball", Vec3(0, 10, 0));
  Rigidbody* rb = ball.object().GetComponent<Rigidbody>();
  pe.Steps(1);
  rb->Sleep();
  EXPECT_TRUE(rb->isSleeping());
  // The ball is put to sleep in mid-air, with nothing holding it up. The exact comparison after a
  // second shows that gravity does not act on it at all.
  Vec3 at = ball.transform().position();
  pe.Seconds(1);
  EXPECT_EQ(ball.transform().position(), at);
  rb->WakeUp();
  EXPECT_FALSE(rb->isSleeping());
  pe.Seconds(0.5f);
  EXPECT_LT(ball.transform().position().y, at.y - 0.5f);
}

TEST(Physics, RestingBodiesFallAsleep) {
  PhysicsEngine pe;
  pe.Floor();
  // The crate starts 0.1 above the floor and lands after about 0.14 s. At 0.2 s it has barely come
  // down, so it must still be awake; sleep needs a longer time at rest.
  Rigidbody* rb = pe.Box("Crate", Vec3(0, 0.6f, 0), Vec3(1), true).object().GetComponent<Rigidbody>();
  pe.Seconds(0.2f);
  EXPECT_FALSE(rb->isSleeping());
  pe.Seconds(4);
  EXPECT_TRUE(rb->isSleeping());
}

TEST(Physics, DisabledRigidbodyLeavesItsColliderStaticAndComesBack) {
  PhysicsEngine pe;
  SphereCollider& ball = pe.Ball("Ball", Vec3(0, 10, 0));
  Rigidbody* rb = ball.object().GetComponent<Rigidbody>();
  pe.Seconds(0.5f);
  // Without its rigidbody the collider stays in the world as a static one: it can still be hit,
  // but it has no body and does not fall.
  rb->SetEnabled(false);
  EXPECT_EQ(pe.world().bodyCount(), 0u);
  Vec3 at = ball.transform().position();
  pe.Seconds(0.5f);
  EXPECT_EQ(ball.transform().position(), at);
  auto hit = pe.world().Raycast(at + Vec3(0, 5, 0), Vec3(0, -1, 0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &ball);
  EXPECT_EQ(hit->rigidbody, nullptr);
  EXPECT_EQ(ball.attachedRigidbody(), nullptr);
  rb->SetEnabled(true);
  EXPECT_EQ(ball.attachedRigidbody(), rb);
  // Half a second of fall had built up a speed of about 4.9. That speed is also what the last
  // check needs: in 0.2 s it covers about 1, while a start from rest would cover just 0.2.
  EXPECT_LT(rb->velocity().y, -4.0f) << "it picks up its old velocity";
  pe.Seconds(0.2f);
  EXPECT_LT(ball.transform().position().y, at.y - 1);
}

// Disabling the component and deactivating its object both take effect at the next query, without
// a step, and both can be undone. Destroying the object is checked after one frame has run.
TEST(Physics, DisabledColliderLeavesTheWorld) {
  PhysicsEngine pe;
  BoxCollider& box = pe.Box("Wall", Vec3(0, 0, 5));
  EXPECT_TRUE(pe.world().Raycast(Vec3(0), Vec3(0, 0, 1)));
  box.SetEnabled(false);
  EXPECT_FALSE(pe.world().Raycast(Vec3(0), Vec3(0, 0, 1)));
  box.SetEnabled(true);
  box.object().SetActive(false);
  EXPECT_FALSE(pe.world().Raycast(Vec3(0), Vec3(0, 0, 1)));
  EXPECT_EQ(pe.world().colliderCount(), 0u);
  box.object().SetActive(true);
  EXPECT_TRUE(pe.world().Raycast(Vec3(0), Vec3(0, 0, 1)));
  pe.scene().Destroy(&box.object());
  pe.Steps(1);
  EXPECT_FALSE(pe.world().Raycast(Vec3(0), Vec3(0, 0, 1)));
  EXPECT_EQ(pe.world().colliderCount(), 0u);
}

TEST(Physics, BouncinessDecidesHowHighABallComesBack) {
  struct Case {
    float bounciness;
    float minPeak, maxPeak;  // highest point after the first bounce
  };
  // The ball falls 2.5 before it touches. An ideal bounce at 0.9 returns 0.81 of that, to a centre
  // height of about 2.5, inside the wide range given. At 0 it may rise no more than 0.1 above its
  // resting height of 0.5.
  for (const Case& c : {Case{0.9f, 1.8f, 3.0f}, Case{0, 0, 0.6f}}) {
    PhysicsEngine pe;
    // Floor and ball get the same value, so the outcome depends little on how the two materials
    // are combined.
    pe.Floor().material.bounciness = c.bounciness;
    SphereCollider& ball = pe.Ball("Ball", Vec3(0, 3, 0));
    ball.material.bounciness = c.bounciness;
    bool bounced = false;
    float peak = 0, lastY = 3;
    for (int i = 0; i < 150; ++i) {
      pe.Steps(1);
      float y = ball.transform().position().y;
      // The first step that ends higher than the one before marks the bounce. Heights before it
      // are not counted, or the starting height of 3 would be the peak.
      if (y > lastY) bounced = true;
      if (bounced) peak = std::max(peak, y);
      lastY = y;
    }
    EXPECT_GE(peak, c.minPeak) << "bounciness " << c.bounciness;
    EXPECT_LE(peak, c.maxPeak) << "bounciness " << c.bounciness;
  }
}

TEST(Physics, FrictionDecidesHowFarABoxSlides) {
  struct Case {
    float friction;
    float minDistance, maxDistance;
  };
  // Without friction a speed of 5 carries the box 5 units in a second. With friction 1 it stops
  // after about 25 / (2 * 9.81) = 1.3 units, below the limit of 2.
  for (const Case& c : {Case{0, 4.5f, 5.5f}, Case{1, 0, 2.0f}}) {
    PhysicsEngine pe;
    pe.Floor().material.friction = c.friction;
    BoxCollider& box = pe.Box("Crate", Vec3(0, 0.5f, 0), Vec3(1), true);
    box.material.friction = c.friction;
    // Gives the crate time to settle on the floor, so that friction acts from the start of the
    // slide.
    pe.Seconds(0.2f);
    box.object().GetComponent<Rigidbody>()->SetVelocity(Vec3(5, 0, 0));
    pe.Seconds(1);
    EXPECT_GE(box.transform().position().x, c.minDistance) << "friction " << c.friction;
    EXPECT_LE(box.transform().position().x, c.maxDistance) << "friction " << c.friction;
  }
}

TEST(Physics, ChangedFieldsTakeEffectAtTheNextStep) {
  PhysicsEngine pe;
  BoxCollider& box = pe.Box("Crate", Vec3(0, 10, 0), Vec3(1), true);
  Rigidbody* rb = box.object().GetComponent<Rigidbody>();
  pe.Steps(5);
  rb->isKinematic = true;
  pe.Steps(5);
  // Read a few steps after the switch, because the field counts from the next step on and not from
  // the moment it is written.
  Vec3 at = box.transform().position();
  pe.Steps(10);
  EXPECT_EQ(box.transform().position(), at) << "kinematic now";
  rb->isKinematic = false;
  box.size = Vec3(4, 1, 1);
  // One step has to apply both changes: the body falls again, if only by about 0.004, and the
  // bounds show the new width.
  pe.Steps(1);
  EXPECT_LT(box.transform().position().y, at.y);
  EXPECT_NEAR(box.bounds().size().x, 4, 1e-3f);
}

namespace {
// A pile of tumbling boxes, stepped; the final poses.
std::vector<std::pair<Vec3, Quat>> Tumble() {
  // A new engine for each call, so nothing from the first run can reach the second.
  PhysicsEngine pe;
  pe.Floor();
  std::vector<Transform*> boxes;
  for (int i = 0; i < 24; ++i) {
    // Positions and angles come from i alone, with no random source, so both runs start out
    // identical. The boxes climb by 0.6 each while x and z repeat in short cycles, which makes
    // them fall onto one another.
    BoxCollider& b = pe.Box("B" + std::to_string(i), Vec3(float(i % 3) * 0.7f, 1 + float(i) * 0.6f, float(i % 2) * 0.4f),
                            Vec3(0.6f, 0.4f, 0.8f), true);
    b.transform().SetEulerAngles(Vec3(float(i) * 17, float(i) * 29, float(i) * 7));
    boxes.push_back(&b.transform());
  }
  pe.Seconds(3);
  std::vector<std::pair<Vec3, Quat>> out;
  // Poses are copied out by value because the transforms belong to the scene, which goes away with
  // pe.
  for (Transform* t : boxes) out.emplace_back(t->position(), t->rotation());
  return out;
}
}  // namespace

TEST(Physics, SameSceneStepsToTheSamePoses) {
  auto first = Tumble();
  auto second = Tumble();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    // The comparison is exact on purpose: a tiny difference in one contact would grow over 150
    // steps of tumbling, so a tolerance would have no sensible size.
    EXPECT_EQ(first[i].first, second[i].first) << "box " << i;
    EXPECT_EQ(first[i].second, second[i].second) << "box " << i;
  }
}

TEST(Physics, HundredBoxesDroppedIntoAYardComeToRestInsideIt) {
  PhysicsEngine pe;
  const float half = 4;  // inner half width of the yard
  pe.Floor(half + 1);
  for (int side = 0; side < 4; ++side) {
    // Sides 0 and 1 are the walls on x, 2 and 3 those on z. Each is 0.5 thick and centred 0.25
    // beyond half, which puts its inner face exactly at 4.
    Vec3 at = side < 2 ? Vec3(side == 0 ? -half - 0.25f : half + 0.25f, 1.5f, 0)
                       : Vec3(0, 1.5f, side == 2 ? -half - 0.25f : half + 0.25f);
    // The extra 1 in length takes each wall to 4.5, the outer face of its neighbours, so the
    // corners are closed.
    Vec3 size = side < 2 ? Vec3(0.5f, 3, 2 * half + 1) : Vec3(2 * half + 1, 3, 0.5f);
    pe.Box("Wall" + std::to_string(side), at, size);
  }
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 100; ++i) {
    // Four layers of 25, each shifted over the gaps of the one below and jittered a little.
    int x = i % 5, z = (i / 5) % 5, y = i / 25;
    float shift = y % 2 ? 0.35f : -0.35f;
    // The jitter is computed from i and so repeats from run to run; it stays within 0.2 on x and
    // 0.24 on z. Crate 7 has x = 2, z = 1, y = 0 and jitter 0.04 on both axes, so it starts at
    // (-0.31, 1, -1.71). The outermost centres stay below 3.4, which keeps even a turned crate
    // clear of the walls.
    Vec3 jitter(float(i * 37 % 11 - 5) * 0.04f, 0, float(i * 53 % 13 - 6) * 0.04f);
    BoxCollider& b = pe.Box("Crate" + std::to_string(i),
                            Vec3(float(x) * 1.4f - 2.8f + shift, 1 + float(y) * 1.2f, float(z) * 1.4f - 2.8f + shift) + jitter,
                            Vec3(0.6f), true);
    b.transform().SetEulerAngles(Vec3(float(i * 13 % 40), float(i * 31 % 90), float(i * 7 % 30)));
    bodies.push_back(b.object().GetComponent<Rigidbody>());
  }
  pe.Seconds(8);
  for (size_t i = 0; i < bodies.size(); ++i) {
    Vec3 p = bodies[i]->transform().position();
    EXPECT_LT(std::fabs(p.x), half) << "crate " << i;
    EXPECT_LT(std::fabs(p.z), half) << "crate " << i;
    // A crate lying flat has its centre at 0.3, so 0.2 allows for slight sinking but not for
    // falling through. The upper limit of 3 is the height of the walls.
    EXPECT_GT(p.y, 0.2f) << "crate " << i << " stays above the floor";
    EXPECT_LT(p.y, 3.0f) << "crate " << i;
    EXPECT_LT(glm::length(bodies[i]->velocity()), 0.05f) << "crate " << i << " is at rest";
  }
}
