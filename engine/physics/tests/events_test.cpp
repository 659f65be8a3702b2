// Trigger and collision callbacks: enter once, stay while touching, exit once, whoever leaves.

#include "engine/core/scene.h"
#include "fixtures.h"

using namespace engine;
using namespace engine::testing;

namespace {

// Without gravity, and with drag at its default of 0, the ball keeps a straight path at constant
// speed, so tests can work out where it is at each step. The ball needs a Rigidbody, as the result
// is used unchecked.
Rigidbody* Drifting(SphereCollider& ball, const Vec3& velocity) {
  Rigidbody* rb = ball.object().GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->SetVelocity(velocity);
  return rb;
}

// Checks a log folded by Recorder::Folded: exactly enter, a run of stays, exit.
void ExpectEnterStaysExit(const Recorder& r, const std::string& kind, const std::string& other) {
  auto folded = r.Folded();
  // Three folded entries rule out a second enter, a gap between the stays and anything after the
  // exit.
  ASSERT_EQ(folded.size(), 3u) << ::testing::PrintToString(folded);
  EXPECT_EQ(folded[0], kind + "Enter:" + other);
  // Searching backwards from position 0 makes this a prefix test. The x is there only for runs of
  // two or more, so a single stay would fail.
  EXPECT_EQ(folded[1].rfind(kind + "Stay:" + other + "x", 0), 0u) << folded[1];
  EXPECT_EQ(folded[2], kind + "Exit:" + other);
}

}  // namespace

TEST(PhysicsEvents, TriggerReportsEnterOnceStayWhileInsideAndExitOnce) {
  PhysicsEngine pe;
  BoxCollider& gate = pe.Box("Gate", Vec3(0), Vec3(2));
  gate.isTrigger = true;
  auto* gateLog = gate.object().AddComponent<Recorder>();
  SphereCollider& runner = pe.Ball("Runner", Vec3(-4, 0, 0), 0.25f);
  auto* runnerLog = runner.object().AddComponent<Recorder>();
  Drifting(runner, Vec3(4, 0, 0));
  float enteredAt = 0, leftAt = 0;
  // At 0.08 a step, 100 steps carry the ball from -4 to about 4, well clear of the gate.
  for (int i = 0; i < 100; ++i) {
    pe.Steps(1);
    float x = runner.transform().position().x;
    // Zero stands for not yet seen, which works because neither event is due near x = 0. The
    // position is read after the step, so it includes that step's move.
    if (!enteredAt && gateLog->Count("TriggerEnter:Runner")) enteredAt = x;
    if (!leftAt && gateLog->Count("TriggerExit:Runner")) leftAt = x;
  }
  ExpectEnterStaysExit(*gateLog, "Trigger", "Runner");
  ExpectEnterStaysExit(*runnerLog, "Trigger", "Gate");
  // The ball's front meets the gate at x = -1.25 and its back leaves at x = 1.25; a step moves 0.08.
  // Contacts come from the poses at the start of a step, so the news arrives one step later.
  EXPECT_GT(enteredAt, -1.25f);
  // One step to cross the edge and one for the news make 2 × 0.08 = 0.16. The enter must therefore
  // show by x = -1.09 and the exit by 1.41, with 1e-4 for rounding.
  EXPECT_LE(enteredAt, -1.25f + 2 * 0.08f + 1e-4f);
  EXPECT_GT(leftAt, 1.25f);
  EXPECT_LE(leftAt, 1.25f + 2 * 0.08f + 1e-4f);
}

TEST(PhysicsEvents, GrazingPastWithoutOverlapIsNoTouch) {
  struct Case {
    float height;  // of the runner's path; the gate's top is at 1 and the runner's half height 0.25
    int enters;
  };
  // The capsule's underside passes at 1.253 - 0.25 = 1.003, a gap of 3 mm, or at 0.95, an overlap
  // of 5 cm. The narrow gap would show up a collision margin being counted as touch.
  for (const Case& c : {Case{1.253f, 0}, Case{1.2f, 1}}) {
    PhysicsEngine pe;
    BoxCollider& gate = pe.Box("Gate", Vec3(0), Vec3(2));
    gate.isTrigger = true;
    auto* gateLog = gate.object().AddComponent<Recorder>();
    SceneObject& runner = pe.Object("Runner", Vec3(-3, c.height, 0));
    auto* capsule = runner.AddComponent<CapsuleCollider>();
    capsule->radius = 0.25f;
    capsule->height = 1;
    // Lies along x, the way it travels, so that its half height is the radius and not half its
    // length.
    capsule->direction = 0;
    auto* rb = runner.AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity(Vec3(3, 0, 0));
    // Two seconds at 3 m/s end at x = 3, beyond the gate, so each enter must have had its exit by
    // then.
    pe.Seconds(2);
    EXPECT_EQ(gateLog->Count("TriggerEnter:Runner"), c.enters) << "height " << c.height;
    EXPECT_EQ(gateLog->Count("TriggerExit:Runner"), c.enters) << "height " << c.height;
  }
}

TEST(PhysicsEvents, KinematicBodyCarriesItsTriggerIntoAnotherCollider) {
  PhysicsEngine pe;
  BoxCollider& wall = pe.Box("Wall", Vec3(3, 0, 0));
  auto* wallLog = wall.object().AddComponent<Recorder>();
  SceneObject& hand = pe.Object("Hand", Vec3(0));
  // The body sits on the parent and the trigger on a child, so events have to reach both objects.
  hand.AddComponent<Rigidbody>()->isKinematic = true;
  auto* handLog = hand.AddComponent<Recorder>();
  SceneObject& hitbox = pe.Object("Hitbox", Vec3(0.5f, 0, 0), &hand.transform());
  auto* sphere = hitbox.AddComponent<SphereCollider>();
  sphere->radius = 0.25f;
  sphere->isTrigger = true;
  auto* hitboxLog = hitbox.AddComponent<Recorder>();
  pe.Steps(2);
  int touchedAt = -1;
  for (int k = 1; k <= 50; ++k) {
    // Moved through the transform and not through MovePosition, so the trigger has to follow a
    // pose set from outside.
    hand.transform().SetPosition(Vec3(0.05f * float(k), 0, 0));
    pe.Steps(1);
    if (touchedAt < 0 && wallLog->Count("TriggerEnter:Hitbox")) touchedAt = k;
  }
  // The sphere's front (0.75 + 0.05 k) reaches the wall's face at 2.5 when k is 35.
  EXPECT_GE(touchedAt, 34);
  // The front is at 2.45 when k is 34 and at 2.55 when k is 36, so the range allows one step
  // either way.
  EXPECT_LE(touchedAt, 36);
  EXPECT_EQ(hitboxLog->Count("TriggerEnter:Wall"), 1);
  EXPECT_EQ(handLog->Count("TriggerEnter:Wall"), 1) << "the body's object hears about its child's trigger";
  hand.transform().SetPosition(Vec3(0));
  pe.Steps(2);
  for (Recorder* r : {wallLog, handLog, hitboxLog}) {
    // The wall is told about the hitbox, while the hand and the hitbox are both told about the
    // wall, so the expected text depends on whose log it is.
    EXPECT_EQ(r->Count(r == wallLog ? "TriggerExit:Hitbox" : "TriggerExit:Wall"), 1) << r->name();
    EXPECT_EQ(r->Folded().size(), 3u) << ::testing::PrintToString(r->Folded());
  }
}

TEST(PhysicsEvents, ColliderLeavingTheWorldInsideATriggerSendsExitOnce) {
  struct Case {
    const char* name;
    void (*leave)(PhysicsEngine&, SphereCollider&);
    bool visitorHearsExit;  // its own handler is still live when it leaves
  };
  // In the last case the visitor is still inside the zone, but with its body off neither side has
  // one, and the pair no longer counts as a trigger touch.
  const Case cases[] = {
      {"collider disabled", [](PhysicsEngine&, SphereCollider& c) { c.SetEnabled(false); }, true},
      {"object deactivated", [](PhysicsEngine&, SphereCollider& c) { c.object().SetActive(false); }, false},
      {"object destroyed", [](PhysicsEngine& pe, SphereCollider& c) { pe.scene().Destroy(&c.object()); }, false},
      {"body disabled (now static)",
       [](PhysicsEngine&, SphereCollider& c) { c.object().GetComponent<Rigidbody>()->SetEnabled(false); }, true},
  };
  for (const Case& c : cases) {
    PhysicsEngine pe;
    BoxCollider& zone = pe.Box("Zone", Vec3(0), Vec3(4));
    zone.isTrigger = true;
    auto* zoneLog = zone.object().AddComponent<Recorder>();
    SphereCollider& visitor = pe.Ball("Visitor", Vec3(0));
    // With no velocity and no gravity the visitor stays in the middle of the zone, so an exit can
    // only come from c.leave.
    Drifting(visitor, Vec3(0));
    auto* visitorLog = visitor.object().AddComponent<Recorder>();
    pe.Steps(5);
    ASSERT_EQ(zoneLog->Count("TriggerEnter:Visitor"), 1) << c.name;
    c.leave(pe, visitor);
    // Runs on for several steps so that a repeated exit or a late stay would be caught.
    pe.Steps(5);
    EXPECT_EQ(zoneLog->Count("TriggerExit:Visitor"), 1) << c.name;
    EXPECT_EQ(zoneLog->log.back(), "TriggerExit:Visitor") << c.name << ": nothing after the exit";
    // visitorLog sits on the visitor's own object, so it must not be read once that object has
    // been destroyed.
    if (c.visitorHearsExit) {
      EXPECT_EQ(visitorLog->Count("TriggerExit:Zone"), 1) << c.name;
    }
  }
}

TEST(PhysicsEvents, ReenabledColliderEntersAgain) {
  PhysicsEngine pe;
  BoxCollider& zone = pe.Box("Zone", Vec3(0), Vec3(4));
  zone.isTrigger = true;
  auto* zoneLog = zone.object().AddComponent<Recorder>();
  SphereCollider& visitor = pe.Ball("Visitor", Vec3(0));
  Drifting(visitor, Vec3(0));
  pe.Steps(3);
  visitor.SetEnabled(false);
  pe.Steps(3);
  visitor.SetEnabled(true);
  pe.Steps(3);
  // The step that enters sends no stay, so three steps give one enter and two stays. The three
  // steps while disabled add a single exit, and enabling starts the sequence over.
  EXPECT_EQ(zoneLog->Folded(),
            (std::vector<std::string>{"TriggerEnter:Visitor", "TriggerStay:Visitorx2", "TriggerExit:Visitor",
                                      "TriggerEnter:Visitor", "TriggerStay:Visitorx2"}));
}

TEST(PhysicsEvents, TriggersNeedABodyOnOneSide) {
  for (bool withBody : {false, true}) {
    PhysicsEngine pe;
    BoxCollider& zone = pe.Box("Zone", Vec3(0), Vec3(2));
    zone.isTrigger = true;
    auto* zoneLog = zone.object().AddComponent<Recorder>();
    // Its centre is inside the zone in both runs, so the body is the only difference between them.
    BoxCollider& crate = pe.Box("Crate", Vec3(0.5f, 0, 0));
    // Kinematic keeps the crate in place, and shows that such a body is enough for a trigger.
    if (withBody) crate.object().AddComponent<Rigidbody>()->isKinematic = true;
    pe.Steps(3);
    EXPECT_EQ(zoneLog->Count("TriggerEnter:Crate"), withBody ? 1 : 0) << "with body " << withBody;
  }
}

TEST(PhysicsEvents, SolidContactReportsCollisionEnterStayAndExitToBothSides) {
  PhysicsEngine pe;
  BoxCollider& floor = pe.Floor();
  auto* floorLog = floor.object().AddComponent<Recorder>();
  SphereCollider& ball = pe.Ball("Ball", Vec3(0, 2, 0));
  Rigidbody* rb = ball.object().GetComponent<Rigidbody>();
  auto* ballLog = ball.object().AddComponent<Recorder>();
  auto* deaf = ball.object().AddComponent<Recorder>();
  deaf->SetEnabled(false);
  // The limit makes a contact that never comes fail at the assertion below, not loop for ever.
  int steps = 0;
  while (!ballLog->Count("CollisionEnter:Floor") && steps < 100) pe.Steps(1), ++steps;
  ASSERT_EQ(ballLog->collisions.size(), 1u);
  // Refers into the recorder's vector, so it should be read before more steps are run, as added
  // entries could move the storage.
  const Collision& hit = ballLog->collisions[0];
  EXPECT_EQ(hit.collider, &floor);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.thisCollider, &ball);
  // This is the other side's velocity minus the ball's own. The floor is at rest and the ball's y
  // velocity is negative, so the result is positive.
  EXPECT_GT(hit.relativeVelocity.y, 4.0f) << "the floor comes up at the falling ball";
  EXPECT_GT(hit.impulse.y, 0.0f) << "the floor pushes the ball up";
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_NEAR(hit.contacts[0].normal.y, 1, 1e-3f);
  EXPECT_NEAR(hit.contacts[0].point.y, 0, 0.05f);
  ASSERT_EQ(floorLog->collisions.size(), 1u);
  EXPECT_EQ(floorLog->collisions[0].rigidbody, rb);
  // Each side gets the contact from its own point of view, so the normal and impulse of the
  // floor's copy are reversed.
  EXPECT_NEAR(floorLog->collisions[0].contacts[0].normal.y, -1, 1e-3f);
  EXPECT_LT(floorLog->collisions[0].impulse.y, 0.0f);

  pe.Seconds(1);
  EXPECT_EQ(ballLog->Count("CollisionEnter:Floor"), 1);
  // One second is 50 steps of 0.02 s, so 30 stays leave some slack.
  EXPECT_GT(ballLog->Count("CollisionStay:Floor"), 30);
  // Setting the transform of a dynamic body must move the simulated body too, or the contact would
  // never end.
  ball.transform().SetPosition(Vec3(0, 10, 0));
  pe.Steps(2);
  EXPECT_EQ(ballLog->Count("CollisionExit:Floor"), 1);
  EXPECT_EQ(floorLog->Count("CollisionExit:Ball"), 1);
  EXPECT_EQ(ballLog->log.back(), "CollisionExit:Floor");
  EXPECT_TRUE(deaf->log.empty()) << "disabled components hear nothing";
}

TEST(PhysicsEvents, LayersThatIgnoreEachOtherPassThrough) {
  // The same drop with only the layer rule changed, so the run without it shows that the fall
  // would otherwise end on the floor.
  for (bool ignore : {false, true}) {
    PhysicsEngine pe;
    BoxCollider& floor = pe.Floor();
    floor.object().SetLayer(9);
    SphereCollider& ball = pe.Ball("Ball", Vec3(0, 2, 0));
    ball.object().SetLayer(8);
    auto* log = ball.object().AddComponent<Recorder>();
    EXPECT_TRUE(pe.world().LayersCollide(8, 9));
    pe.world().IgnoreLayerCollision(8, 9, ignore);
    // Set as (8, 9) but asked as (9, 8), since the rule must hold in both directions.
    EXPECT_EQ(pe.world().LayersCollide(9, 8), !ignore);
    pe.Seconds(1.5f);
    if (ignore) {
      // The floor fills y from -1 to 0, so below -2 the ball has gone right through and not merely
      // sunk in.
      EXPECT_LT(ball.transform().position().y, -2.0f);
      EXPECT_TRUE(log->log.empty());
    } else {
      EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
      EXPECT_EQ(log->Count("CollisionEnter:Floor"), 1);
    }
  }
}

TEST(PhysicsEvents, LayerChangedAtRunTimeStopsTheContact) {
  PhysicsEngine pe;
  pe.Floor();
  SphereCollider& ball = pe.Ball("Ball", Vec3(0, 0.5f, 0));
  auto* log = ball.object().AddComponent<Recorder>();
  // Set before the contact, but without effect until the ball is moved to layer 3.
  pe.world().IgnoreLayerCollision(0, 3);
  pe.Seconds(0.5f);
  ASSERT_EQ(log->Count("CollisionEnter:Floor"), 1);
  // The contact already exists, so filtering new pairs alone would not do: the old one has to be
  // dropped and its exit sent.
  ball.object().SetLayer(3);
  pe.Seconds(1);
  EXPECT_EQ(log->Count("CollisionExit:Floor"), 1);
  EXPECT_LT(ball.transform().position().y, -1.0f);
}

namespace {
// Throws whoever enters out of the scene's active set, from inside the callback.
struct Bouncer : Component, TriggerHandler {
  LOCKUP_COMPONENT(Bouncer)
 public:
  // Changes the set of live colliders while events are still being delivered, which the delivery
  // has to withstand.
  void OnTriggerEnter(Collider& other) override { other.object().SetActive(false); }
};
}  // namespace

TEST(PhysicsEvents, HandlersMayRemoveWhatTheyAreToldAbout) {
  PhysicsEngine pe;
  BoxCollider& zone = pe.Box("Zone", Vec3(0), Vec3(4));
  zone.isTrigger = true;
  auto* zoneLog = zone.object().AddComponent<Recorder>();
  zone.object().AddComponent<Bouncer>();
  std::vector<Recorder*> visitorLogs;
  for (int i = 0; i < 2; ++i) {
    // Centres 0.5 apart with radii of 0.2 leave a gap of 0.1, so the visitors do not touch each
    // other and both are in the zone from the start.
    SphereCollider& v = pe.Ball("V" + std::to_string(i), Vec3(float(i) * 0.5f, 0, 0), 0.2f);
    Drifting(v, Vec3(0));
    visitorLogs.push_back(v.object().AddComponent<Recorder>());
  }
  pe.Steps(3);
  // V0's exit comes before V1's enter, so a removal is answered before the next visitor is
  // announced.
  EXPECT_EQ(zoneLog->log, (std::vector<std::string>{"TriggerEnter:V0", "TriggerExit:V0", "TriggerEnter:V1",
                                                      "TriggerExit:V1"}));
  for (Recorder* r : visitorLogs) EXPECT_TRUE(r->log.empty()) << "gone before their own turn";
}
