// The match's rules one at a time: the aim through drags, the steering, the bottle's choice,
// which balls knock a runner out, the aim line's arc and the content check.
#include "dodgeball_fixture.h"

#include "engine/anim/animator.h"
#include "engine/content/template.h"
#include "engine/render/line_renderer.h"
#include "game/minigames/dodgeball/level_rules.h"
#include "game/services/phone.h"

using namespace lockup;
using namespace lockup::testing;

TEST(DodgeballRules, AimStaysInItsLimitsAndAThrowPutsItBackToRest) {
  Match f(First(true));
  f.StartPlaying();
  f.UntilLive();
  ZaRenManager& m = f.m();
  EXPECT_FLOAT_EQ(m.y, ZaRenManager::kRestPitch);
  const float rest = m.originX;
  // Far right and far up, finger kept down: the aim stops at +30 degrees of yaw and 30 of pitch.
  f.DragBy({900, 900}, 20, false);
  EXPECT_FLOAT_EQ(m.x, rest + 30);
  EXPECT_FLOAT_EQ(m.y, 30);
  EXPECT_TRUE(m.AimLineShown());
  ASSERT_GT(m.aimLine->poses.size(), 2u) << "an arc while aiming";
  // A small move back is read in reference pixels.
  const engine::Vec2 at = f.TouchPoint();
  engine::testing::PointerMove(f.h.engine(), at + engine::Vec2(900 - 100, 900));
  EXPECT_NEAR(m.x, rest + 30 - 100 * m.sx * Phone::XScale, 1e-3f);
  engine::testing::PointerUp(f.h.engine(), at + engine::Vec2(800, 900));
  EXPECT_FALSE(m.AimLineShown()) << "a throw hides the line";
  EXPECT_FLOAT_EQ(m.x, rest);
  EXPECT_FLOAT_EQ(m.y, ZaRenManager::kRestPitch);
  EXPECT_FALSE(m.canShoot);
  f.h.Advance(0.45);
  EXPECT_EQ(f.Balls(), 1) << "the ball leaves the hand 0.4 s after the release";

  // Far left and down: -30 and -5.
  f.h.Advance(0.5);
  f.DragBy({-900, -900}, 20, false);
  EXPECT_FLOAT_EQ(m.x, rest - 30);
  EXPECT_FLOAT_EQ(m.y, -5);
  engine::testing::PointerUp(f.h.engine(), at + engine::Vec2(-900, -900));
  EXPECT_FALSE(m.canShoot) << "the second throw is under way";
  EXPECT_FLOAT_EQ(m.x, rest);
}

TEST(DodgeballRules, AReleaseWithoutADragAndADragWhileTheArmIsBusyThrowNothing) {
  Match f(First(true));
  f.StartPlaying();
  f.UntilLive();
  ZaRenManager& m = f.m();
  const engine::Vec2 at = f.TouchPoint();
  engine::testing::Click(f.h.engine(), at);
  f.h.Advance(0.5);
  EXPECT_EQ(f.Balls(), 0) << "a tap is no throw";
  // Wide to the right, clear of the runners, so the ball stays in play to be counted.
  f.DragBy({600, 100});
  f.h.Advance(0.1);
  ASSERT_FALSE(m.canShoot);
  const float x = m.x, y = m.y;
  f.DragBy({120, 60}, 6);  // within the 0.8 s after the throw
  EXPECT_FLOAT_EQ(m.x, x);
  EXPECT_FLOAT_EQ(m.y, y);
  f.h.Advance(1);
  EXPECT_EQ(f.Balls(), 1) << "only the first drag threw";
  // Once the arm is free, a release with no drag since the last throw still throws nothing.
  engine::testing::PointerDown(f.h.engine(), at);
  engine::testing::PointerUp(f.h.engine(), at);
  f.h.Advance(0.5);
  EXPECT_EQ(f.Balls(), 1);
}

TEST(DodgeballRules, SteeringSpeedFollowsTheFingerAcrossTheScreen) {
  Match f(First(false));
  ZaRenManager& m = f.m();
  struct Case {
    float px;
    int width;
    float expected;  // in units of leftRightSpeed
  };
  const Case cases[] = {
      {360, 720, 0},        // the middle
      {600, 720, 1},        // a third of the width right: full speed
      {480, 720, 0.5f},     // half way there
      {120, 720, -1},       // a third left
      {0, 720, -1},         // clamped
      {720, 720, 1},
      {540, 1081, 0},       // the middle is the whole width halved, 540
      {541, 1081, 3.0f / 1081}
  };
  for (const Case& c : cases)
    EXPECT_NEAR(m.SteerSpeed(c.px, c.width), c.expected * m.leftRightSpeed, 1e-4f) << c.px << " of " << c.width;
}

TEST(DodgeballRules, RunningModeTheFingerSteersAndALiftStops) {
  Match f(First(false));
  f.StartPlaying();
  f.UntilLive();
  ASSERT_TRUE(f.h.RunUntil([&] { return f.player().isMoving; }, 4));
  const int w = f.h.engine().Get<engine::Screen>().width;
  const engine::Vec2 at = f.TouchPoint();
  engine::testing::PointerDown(f.h.engine(), at);
  for (int i = 1; i <= 6; ++i) engine::testing::PointerMove(f.h.engine(), {at.x + float(w) / 3 * i / 6, at.y});
  EXPECT_FLOAT_EQ(f.player().sSpeed, f.m().leftRightSpeed);
  const float before = f.player().BasePos().x;
  f.h.Advance(0.5);
  EXPECT_NEAR(f.player().BasePos().x - before, 0.5f * f.m().leftRightSpeed, 0.05f);
  EXPECT_NEAR(f.player().fSpeed, Runner::kPlayerSpeedFactor * f.player().speed, 1e-5f);
  engine::testing::PointerUp(f.h.engine(), {at.x + float(w) / 3, at.y});
  EXPECT_FLOAT_EQ(f.player().sSpeed, 0);
  // Held far to one side near the course's edge, the runner stops at the edge.
  Runner& me = f.player();
  engine::Vec3 edge = me.BasePos();
  edge.x = -Runner::kSideLimit + 0.2f;
  me.transform().SetPosition(me.Base->transform().TransformPoint(edge));
  engine::testing::PointerDown(f.h.engine(), at);
  for (int i = 1; i <= 6; ++i) engine::testing::PointerMove(f.h.engine(), {at.x - float(w) / 2 * i / 6, at.y});
  f.h.Advance(1);
  EXPECT_GE(f.player().BasePos().x, -Runner::kSideLimit - 1e-3f);
  EXPECT_LE(f.player().BasePos().x, -Runner::kSideLimit + 0.05f);
}

TEST(DodgeballRules, TheBottleSkipsThePlayersPlaceAndNamesTheRunnerStandingThere) {
  Match f(First(false));
  SpinBottle& bottle = *f.m().spinBottle;
  bottle.SetPlayerInfo({1, 1, 1, 1, 1}, 2);
  struct Case {
    int draw, place, runner;
  };
  // Player at place 2: AI runners 0 and 1 stand at places 0 and 1, runners 2 and 3 at 3 and 4.
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 3, 2}, {3, 3, 2}, {4, 4, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(bottle.Pick(c.draw), c.place) << "draw " << c.draw;
    EXPECT_EQ(bottle.AIIndexAt(bottle.Pick(c.draw)), c.runner) << "draw " << c.draw;
  }
  // The placing at set-up agrees: each AI runner stands at the place the bottle names it by.
  ZaRenManager& m = f.m();
  for (int i = 0; i < 4; ++i) {
    const int place = i < m.playerPlace() ? i : i + 1;
    const engine::Vec3 spot = m.spinPoses[size_t(place)]->transform().position();
    EXPECT_NEAR(f.ai(i).transform().position().x, spot.x, 1e-4f);
    EXPECT_NEAR(f.ai(i).transform().position().z, spot.z, 1e-4f);
    EXPECT_FLOAT_EQ(f.ai(i).transform().position().y, Runner::kHeight);
  }
  bottle.SetPlayerInfo({0, 0, 1, 0, 0}, 2);
  EXPECT_EQ(bottle.Pick(0), -1) << "no candidate but the player";
}

namespace {
// A ball thrown at a running AI runner from the side; whether it knocked the runner out.
bool Throw(Match& f, Runner& target, float height, float fall, engine::Ref<engine::Rigidbody>& thrown) {
  const engine::Vec3 p = target.transform().position();
  engine::SceneObject* ball = engine::Instantiate(f.h.scene(), *f.m().ball, {p.x - 0.7f, height, p.z},
                                                  engine::math::Identity(), &f.m().transform());
  auto* body = ball->GetComponent<engine::Rigidbody>();
  body->useGravity = false;  // the test holds the height
  body->SetVelocity({8, -fall, target.fSpeed});
  thrown = body;
  f.h.Advance(0.4);
  return target.IsDead;
}
}  // namespace

TEST(DodgeballRules, OnlyAHighOrFallingBallKnocksARunnerOut) {
  struct Case {
    float height, fall;
    bool out;
  };
  const Case cases[] = {
      {1.0f, 0, true},     // chest high
      {0.76f, 0, true},    // just above the line
      {0.5f, 0, false},    // low and level: rolls off the feet
      {0.7f, 1.5f, true},  // low but dropping fast
      {0.7f, 0.9f, false}, // low and nearly level
  };
  for (const Case& c : cases) {
    Match f(First(true));
    f.StartPlaying();
    f.UntilLive();
    ASSERT_TRUE(f.h.RunUntil([&] { return f.ai(0).isMoving; }, 4));
    Runner& r = f.ai(0);
    engine::Ref<engine::Rigidbody> ball;
    EXPECT_EQ(Throw(f, r, c.height, c.fall, ball), c.out) << "height " << c.height << ", falling " << c.fall;
    if (c.out) {
      EXPECT_EQ(f.Balls(), 0) << "the ball that hits is gone";
      EXPECT_FALSE(r.isMoving);
      EXPECT_TRUE(f.h.Find("Canvas/ZaLanQiu/Nice")) << "a hit in throwing mode cheers";
      EXPECT_FALSE(f.h.Find("Canvas/ZaLanQiu/Progress/Icons/Icon0"));
      f.h.Advance(2);
      EXPECT_FALSE(r.object().activeSelf()) << "gone two seconds after the hit";
    } else {
      EXPECT_EQ(f.Balls(), 1);
      EXPECT_TRUE(r.isMoving);
      ASSERT_TRUE(ball);
      EXPECT_LT(ball->velocity().x, 0) << "pushed back off the feet";
    }
  }
}

TEST(DodgeballRules, BallsPassThroughRunnersThatAreNotRunning) {
  Match f(First(true));
  f.StartPlaying();
  f.UntilLive();
  // The thrower stands at the spot: a chest-high ball goes by.
  Runner& me = f.player();
  engine::SceneObject* ball = engine::Instantiate(f.h.scene(), *f.m().ball, me.transform().position() + engine::Vec3(-1, 0.2f, 0),
                                                  engine::math::Identity(), &f.m().transform());
  ball->GetComponent<engine::Rigidbody>()->useGravity = false;
  ball->GetComponent<engine::Rigidbody>()->SetVelocity({8, 0, 0});
  f.h.Advance(0.4);
  EXPECT_FALSE(me.IsDead);
  EXPECT_EQ(f.Balls(), 1);
}

TEST(DodgeballRules, TheAimLineSamplesTheFlightBackToTheLaunchHeight) {
  Match f(First(true));
  ZaRenAimLine& line = *f.m().aimLine;
  line.object().SetActive(true);
  const engine::Vec3 p0 = line.transform().position();
  struct Case {
    engine::Vec3 v;
    float upSpeed;  // the one the step is taken for
  };
  const Case cases[] = {{{0, 5, 10}, 5 * ZaRenAimLine::kVelocityScale}, {{0, 0, 15}, 1.3f}, {{3, -2, 12}, 1.3f}};
  for (const Case& c : cases) {
    line.SetAimLine(c.v, 32);
    ASSERT_EQ(line.poses.size(), 33u);
    EXPECT_NEAR(line.dt, c.upSpeed * 2 / 9.81f / 32, 1e-5f);
    const engine::Vec3 v = c.v * ZaRenAimLine::kVelocityScale;
    const float t = 16 * line.dt;
    const engine::Vec3 mid = p0 + v * t + 0.5f * engine::Vec3(0, -9.81f, 0) * t * t;
    EXPECT_NEAR(glm::length(line.poses[16] - mid), 0, 1e-4f);
    EXPECT_NEAR(glm::length(line.poses[32] - line.poses[31]), line.lens[31] + ZaRenAimLine::kTailLength, 1e-3f)
        << "the last point carried on four units";
    float sum = ZaRenAimLine::kTailLength;
    for (float l : line.lens) sum += l;
    EXPECT_NEAR(line.lenSum, sum, 1e-3f);
    EXPECT_EQ(line.object().GetComponent<engine::LineRenderer>()->positionCount(), 33);
  }
  line.DrawLine({0.5f, 0.3f, 0.5f});
  EXPECT_NEAR(glm::length(line.poses[1] - (p0 + engine::Vec3(32, 0, 32))), 0, 1e-3f) << "flat, not re-normalised";
  EXPECT_EQ(line.object().GetComponent<engine::LineRenderer>()->positionCount(), 0) << "the arc gives way";
  ASSERT_TRUE(line.marker);
  ASSERT_EQ(line.marker->positionCount(), 2) << "to the ground marker";
  engine::Vec3 end = p0 + engine::Vec3(32, 0, 32);
  end.y = line.groundHeight;
  EXPECT_NEAR(glm::length(line.marker->GetPosition(1) - end), 0, 1e-3f) << "drawn on the ground";
  EXPECT_TRUE(line.landRing->positions.empty()) << "no landing ring for a marker";
}

TEST(DodgeballRules, TheContentCheckNamesTheFileTheObjectAndTheMissingPart) {
  const std::filesystem::path content = std::filesystem::path(LOCKUP_SOURCE_DIR) / "content";
  const auto base = nlohmann::json::parse(ReadFile(content / "MiniGames/Dodgeball/DodgeballLevel.template.json"));
  EXPECT_TRUE(CheckZaRenLevel(base, "B.json").empty());
  struct Case {
    const char* field;
    nlohmann::json value;  // null: removed
    const char* expected;
  };
  const Case cases[] = {
      {"ball", nullptr, "B.json: DodgeballLevel: ZaRenManager: ball: not set"},
      {"runCam", {{"ref", nullptr}}, "B.json: DodgeballLevel: ZaRenManager: runCam: not set"},
      {"runners", nlohmann::json::array({{{"ref", "Runner0"}}}), "B.json: DodgeballLevel: ZaRenManager: runners: holds 1, needs exactly 4"},
      {"spinPoses", nullptr, "B.json: DodgeballLevel: ZaRenManager: spinPoses: not set (needs exactly 5)"},
  };
  for (const Case& c : cases) {
    nlohmann::json bad = base;
    for (auto& comp : bad["components"])
      if (comp["type"] == "ZaRenManager") {
        if (c.value.is_null())
          comp.erase(c.field);
        else
          comp[c.field] = c.value;
      }
    const auto errors = CheckZaRenLevel(bad, "B.json");
    ASSERT_EQ(errors.size(), 1u) << c.field;
    EXPECT_EQ(errors[0].rfind(c.expected, 0), 0u) << errors[0];
  }

  // A variant is checked as its base with its overrides laid over it.
  const TemplateRoots bases = [&](const std::string& path) -> const nlohmann::json* {
    return path == "MiniGames/Dodgeball/DodgeballLevel" ? &base : nullptr;
  };
  for (int typeid_ = 1; typeid_ <= 4; ++typeid_) {
    const std::string name = "Levels/Level_11_" + std::to_string(typeid_) + ".template.json";
    const auto variant = nlohmann::json::parse(ReadFile(content / name));
    EXPECT_TRUE(CheckZaRenLevel(variant, name, bases).empty()) << name;
  }
  nlohmann::json variant = nlohmann::json::parse(ReadFile(content / "Levels/Level_11_2.template.json"));
  EXPECT_FALSE(ZaRenManagerOf(variant, bases).value("isShooting", true)) << "the override is read";
  variant["overrides"][""]["components"][0]["spinPoses"] = nlohmann::json::array({{{"ref", "Circle/Place0"}}});
  const auto errors = CheckZaRenLevel(variant, "V.json", bases);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "V.json: Level_11_2: ZaRenManager: spinPoses: holds 1, needs exactly 5");
}

TEST(DodgeballRules, AIRunnersSidestepAtRandomForOneIntervalAndAwayFromEachOther) {
  Match f(First(true));
  f.StartPlaying();
  f.UntilLive();
  ASSERT_TRUE(f.h.RunUntil([&] { return f.ai(0).isMoving && f.ai(1).isMoving; }, 4));
  AIRunner& steer = *f.m().runners[0];
  Runner& r = f.ai(0);
  struct Case {
    bool forward;
    int k;
    int side;  // sign of the sideways speed after the decision
    bool forwardAfter;
  };
  const Case cases[] = {
      {true, 1, 1, false},   // a sidestep right
      {true, 0, -1, false},  // a sidestep left
      {true, 5, 0, true},    // straight on
      {false, 1, 0, true},   // any draw ends a sidestep
  };
  for (const Case& c : cases) {
    r.SetSSpeed(c.forward ? 0 : 0.5f);
    steer.isForward = c.forward;
    steer.Decision(c.k);
    EXPECT_EQ((r.sSpeed > 0) - (r.sSpeed < 0), c.side) << "k " << c.k;
    if (c.side != 0) {
      EXPECT_GE(std::fabs(r.sSpeed), AIRunner::kMinSide);
      EXPECT_LE(std::fabs(r.sSpeed), AIRunner::kMaxSide);
    }
    EXPECT_EQ(steer.isForward, c.forwardAfter);
    EXPECT_NEAR(steer.decisionTime, f.h.time() + steer.decisionInterval, 1e-6);
  }
  // Two runners brushing: each turns away from the other.
  Runner& other = f.ai(1);
  engine::Vec3 a = r.BasePos(), b = other.BasePos();
  a.x = 0.9f;
  b.x = 1.3f;
  b.z = a.z;
  r.SetSSpeed(0);
  other.SetSSpeed(0);
  r.transform().SetPosition(r.Base->transform().TransformPoint(a));
  other.transform().SetPosition(other.Base->transform().TransformPoint(b));
  f.h.Advance(0.05);
  EXPECT_LT(r.sSpeed, 0) << "the left one goes left";
  EXPECT_GT(other.sSpeed, 0) << "the right one goes right";
}

TEST(DodgeballRules, AHitSoundsAndBuzzes) {
  Match f(First(true));
  f.StartPlaying();
  f.UntilLive();
  ASSERT_TRUE(f.h.RunUntil([&] { return f.ai(2).isMoving; }, 4));
  Runner& r = f.ai(2);
  const engine::Vec3 p = r.transform().position();
  engine::SceneObject* ball = engine::Instantiate(f.h.scene(), *f.m().ball, {p.x - 0.7f, 1.0f, p.z},
                                                  engine::math::Identity(), &f.m().transform());
  ball->GetComponent<engine::Rigidbody>()->SetVelocity({8, 0, r.fSpeed});
  EXPECT_FALSE(f.Playing("15_LanQiuPengZhuang"));
  ASSERT_TRUE(f.h.RunUntil([&] { return r.IsDead; }, 1));
  EXPECT_TRUE(f.Playing("15_LanQiuPengZhuang"));
  EXPECT_TRUE(f.Playing("complete")) << "the thrower's cheer with the banner";
  EXPECT_TRUE(f.h.Find("Canvas/ZaLanQiu/Nice"));
  EXPECT_EQ(f.Vibrations(40, 15), 1);
  EXPECT_TRUE(r.mingZhongYanWu) << "the hit burst where the ball met the runner";
  f.h.Advance(0.3);
  EXPECT_EQ(r.anim->GetCurrentAnimatorStateInfo(0).name, "Dead");
}
