/*
 * Steps particle systems and trails through time and checks counts, motion, looks and play state.
 * Most tests make a quiet system with MakeSystem, switch on the one thing under test and drive it
 * with Advance, which steps the system by itself without running engine frames. The drawing and
 * trail tests use whole frames instead. Expected counts follow from emission rate, burst times and
 * lifetime, so a change to the step or to the defaults in MakeSystem can shift them.
 */
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "fixture.h"

namespace engine::testing {
namespace {

// A system that does nothing until told, with steady numbers.
ParticleSystem& MakeSystem(RenderEngine& r, const std::string& name = "Sparks", Transform* parent = nullptr) {
  SceneObject& o = r.Make(name, {0, 0, 0}, parent);
  auto* ps = o.AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  // Long enough to outlast most runs here, so that the number of live particles equals the number
  // emitted.
  ps->startLifetime = 10;
  ps->startSpeed = 1;
  ps->emission.rateOverTime = 0;
  ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);  // it began playing when added
  return *ps;
}

void Advance(ParticleSystem& ps, float seconds, float step = 0.01f) {
  // The step count is rounded: a quotient such as 0.35 / 0.01 can land just below 35 in floating
  // point, and cutting it off would lose a step.
  for (long i = std::lround(seconds / step); i > 0; --i) ps.Advance(step);
}

TEST(ParticleEmission, RateAndBurstsGiveTheRightCounts) {
  struct Case {
    float rate;
    // A burst is start time, count, cycles and interval. {0.5, 5, 3, 0.1} emits five at 0.5, 0.6
    // and 0.7 s, which is 15 in all but only 5 by 0.55 s.
    std::vector<ParticleBurst> bursts;
    float seconds;
    int expected;
  } cases[] = {
      {10, {}, 1.0f, 10},
      {25, {}, 2.0f, 50},
      {0, {{0, 30, 1, 0.01f}}, 0.1f, 30},
      {0, {{0.5f, 5, 3, 0.1f}}, 1.0f, 15},  // three cycles of five
      {0, {{0.5f, 5, 3, 0.1f}}, 0.55f, 5},  // only the first is due
      {4, {{0.25f, 8, 1, 0}}, 1.0f, 12},
  };
  for (auto& c : cases) {
    RenderEngine r;
    ParticleSystem& ps = MakeSystem(r);
    ps.emission.rateOverTime = c.rate;
    ps.emission.bursts = c.bursts;
    ps.Play();
    Advance(ps, c.seconds);
    EXPECT_EQ(ps.particleCount(), c.expected) << "rate " << c.rate << " for " << c.seconds << "s";
  }
}

TEST(ParticleEmission, LoopingRepeatsBurstsAndMaxParticlesCaps) {
  RenderEngine r;
  ParticleSystem& ps = MakeSystem(r);
  ps.duration = 1;
  ps.emission.bursts = {{0, 7, 1, 0}};
  ps.Play();
  // The extra 0.05 s carries the run safely past the burst at 3 s.
  Advance(ps, 3.05f);
  EXPECT_EQ(ps.particleCount(), 28);  // at 0, 1, 2 and 3 seconds
  // The burst at 4 s would bring 28 up to 35; the cap lets only two of its seven in.
  ps.maxParticles = 30;
  Advance(ps, 1.0f);
  EXPECT_EQ(ps.particleCount(), 30);
}

TEST(ParticleLifetime, ParticlesDieAtTheirLifetimeAndMove) {
  RenderEngine r;
  ParticleSystem& ps = MakeSystem(r);
  ps.startLifetime = RandomRange(0.4f, 0.6f);
  ps.startSpeed = 2;
  // With no angle and no radius all particles start at the origin and head the same way, so their
  // position depends on age alone.
  ps.shape.angle = 0;
  ps.shape.radius = 0;
  ps.Play();
  ps.Emit(50);
  for (auto& p : ps.particles()) {
    EXPECT_GE(p.lifetime, 0.4f);
    EXPECT_LE(p.lifetime, 0.6f);
  }
  // Below the shortest lifetime of 0.4 s, so none may be gone yet; the next advance reaches 0.65
  // s, past the longest.
  Advance(ps, 0.35f);
  EXPECT_EQ(ps.particleCount(), 50);
  // Straight along +z at 2 units a second.
  EXPECT_NEAR(ps.particles()[0].position.z, 0.7f, 1e-3f);
  Advance(ps, 0.3f);
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST(ParticleLifetime, GravityPullsDownInWorldSpace) {
  RenderEngine r;
  ParticleSystem& ps = MakeSystem(r);
  ps.object().transform().SetEulerAngles({0, 0, 90});  // local down is not world down
  ps.simulationSpace = ParticleSpace::Local;
  // Without a shape or a start speed, gravity is the only thing that moves the particle.
  ps.shape.enabled = false;
  ps.startSpeed = 0;
  ps.gravityModifier = 1;
  ps.Play();
  ps.Emit(1);
  Advance(ps, 1.0f);
  // In local space the stored position is relative to the turned object and has to be converted
  // before world axes mean anything.
  Vec3 world = ps.transform().TransformPoint(ps.particles()[0].position);
  // A fall of half g t squared is 4.905 after one second; the tolerance leaves room for the error
  // of finite steps.
  EXPECT_NEAR(world.y, -0.5f * 9.81f, 0.1f);
  EXPECT_NEAR(world.x, 0, 1e-3f);
}

TEST(ParticleControl, StopLetsParticlesLiveOnAndStopAndClearEmpties) {
  RenderEngine r;
  ParticleSystem& ps = MakeSystem(r);
  ps.startLifetime = 1;
  ps.emission.rateOverTime = 20;
  ps.Play();
  Advance(ps, 0.5f);
  int before = ps.particleCount();
  ASSERT_EQ(before, 10);
  // Plain Stop ends emission only. The system counts as stopped once its last particle has died,
  // which is why isStopped is checked later.
  ps.Stop();
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.IsAlive());
  // At 0.8 s even the oldest particle is younger than its 1 s lifetime, so the count must hold. By
  // 1.6 s the last one, emitted by 0.5 s, is dead.
  Advance(ps, 0.3f);
  EXPECT_EQ(ps.particleCount(), before) << "no new particles after Stop";
  Advance(ps, 0.8f);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isStopped());
  EXPECT_FALSE(ps.IsAlive());

  ps.Play();
  Advance(ps, 0.5f);
  EXPECT_TRUE(ps.isPlaying());
  ps.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isStopped());
}

TEST(ParticleControl, ClearKeepsPlayingAndPauseFreezes) {
  RenderEngine r;
  ParticleSystem& ps = MakeSystem(r);
  ps.emission.rateOverTime = 10;
  ps.Play();
  Advance(ps, 1.0f);
  ps.Clear();
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isPlaying());
  // Emission goes on after Clear without starting late: half a second at 10 per second gives 5.
  Advance(ps, 0.5f);
  EXPECT_EQ(ps.particleCount(), 5);
  ps.Pause();
  Advance(ps, 1.0f);
  EXPECT_EQ(ps.particleCount(), 5);
  EXPECT_TRUE(ps.isPaused());
  // Play after Pause resumes with the five particles still there, and adds five more.
  ps.Play();
  Advance(ps, 0.5f);
  EXPECT_EQ(ps.particleCount(), 10);
}

TEST(ParticleControl, SimulateFastForwardsThenPauses) {
  RenderEngine r;
  ParticleSystem& ps = MakeSystem(r);
  ps.emission.rateOverTime = 10;
  // Particles appear 0.1 s apart, so a lifetime of 1.45 s ends between two of them and rounding
  // can't change the count.
  ps.startLifetime = 1.45f;
  ps.Simulate(1.0f);
  EXPECT_EQ(ps.particleCount(), 10);
  EXPECT_TRUE(ps.isPaused());
  EXPECT_NEAR(ps.time(), 1.0f, 1e-4f);
  // Without restart it carries on from where it was.
  ps.Simulate(1.0f, true, false);
  EXPECT_EQ(ps.particleCount(), 15);  // the first 5 are past their 1.45 s
  EXPECT_NEAR(ps.time(), 2.0f, 1e-4f);
  // With restart it starts over.
  ps.Simulate(0.5f, true, true);
  EXPECT_EQ(ps.particleCount(), 5);
  EXPECT_NEAR(ps.time(), 0.5f, 1e-4f);
}

TEST(ParticleControl, WithChildrenReachesTheWholeHierarchy) {
  RenderEngine r;
  ParticleSystem& parent = MakeSystem(r, "Parent");
  ParticleSystem& child = MakeSystem(r, "Child", &parent.transform());
  for (ParticleSystem* p : {&parent, &child}) p->emission.rateOverTime = 10;
  // False limits the call to this one system; the calls without an argument reach the children
  // too.
  parent.Play(false);
  EXPECT_TRUE(parent.isPlaying());
  EXPECT_FALSE(child.isPlaying());
  parent.Play();
  EXPECT_TRUE(child.isPlaying());
  parent.Simulate(1.0f);
  EXPECT_EQ(child.particleCount(), 10);
  parent.Clear(false);
  EXPECT_EQ(parent.particleCount(), 0);
  EXPECT_EQ(child.particleCount(), 10);
  EXPECT_TRUE(parent.IsAlive(true));
}

TEST(ParticleControl, NonLoopingStopsAfterDurationOnceParticlesDie) {
  RenderEngine r;
  ParticleSystem& ps = MakeSystem(r);
  ps.looping = false;
  ps.duration = 0.5f;
  ps.startLifetime = 0.2f;
  ps.emission.rateOverTime = 20;
  ps.Play();
  // Just past the duration: emission has ended, but particles born shortly before still live, so
  // the system is playing without emitting.
  Advance(ps, 0.52f);
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());
  // At 0.77 s every particle is gone, since the last could live only to about 0.5 + 0.2 = 0.7 s.
  Advance(ps, 0.25f);
  EXPECT_TRUE(ps.isStopped());
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST(ParticleLook, ColourOverLifetimeCanBeSwitchedOnAndOff) {
  RenderEngine r;
  ParticleSystem& ps = MakeSystem(r);
  ps.startLifetime = 1;
  ps.startColor = Color(1, 1, 1, 1);
  ps.colorOverLifetime.color = Gradient::Between(Color(1, 0, 0, 1), Color(0, 0, 1, 0));
  ps.Play();
  ps.Emit(1);
  Advance(ps, 0.5f);
  EXPECT_EQ(ps.particles()[0].color, Color(1, 1, 1, 1)) << "off: the start colour";
  ps.colorOverLifetime.enabled = true;
  // The particle is now at 0.75 of its life, so a quarter of the red and alpha is left and three
  // quarters of the blue is reached.
  Advance(ps, 0.25f);
  Color c = ps.particles()[0].color;
  EXPECT_NEAR(c.r, 0.25f, 0.02f);
  EXPECT_NEAR(c.b, 0.75f, 0.02f);
  EXPECT_NEAR(c.a, 0.25f, 0.02f);
  ps.colorOverLifetime.enabled = false;
  // The start colour comes back exactly, so the gradient must not have overwritten it.
  Advance(ps, 0.01f);
  EXPECT_EQ(ps.particles()[0].color, Color(1, 1, 1, 1));
}

TEST(ParticleLook, SizeOverLifetimeAndRandomStartsStayInRange) {
  RenderEngine r;
  ParticleSystem& ps = MakeSystem(r);
  ps.startLifetime = 1;
  ps.startSize = RandomRange(1, 2);
  ps.startColor = RandomColor(Color(1, 0, 0, 1), Color(0, 1, 0, 1));
  ps.sizeOverLifetime.enabled = true;
  ps.sizeOverLifetime.size = Curve::Linear(0, 1, 1, 0);
  ps.Play();
  ps.Emit(40);
  bool varied = false;
  for (auto& p : ps.particles()) {
    EXPECT_GE(p.startSize, 1);
    EXPECT_LE(p.startSize, 2);
    // Red and green add up to 1 only if one random factor blends the whole colour; a separate one
    // per channel would break this.
    EXPECT_NEAR(p.startColor.r + p.startColor.g, 1, 1e-4f);
    // One clearly different size is enough to show that each particle draws its own value.
    varied |= std::abs(p.startSize - ps.particles()[0].startSize) > 1e-3f;
  }
  EXPECT_TRUE(varied);
  Advance(ps, 0.5f);
  for (auto& p : ps.particles()) EXPECT_NEAR(p.size, p.startSize * 0.5f, 0.02f);
}

TEST(ParticleDraw, PlayingSystemsAdvanceWithTheFrameAndDrawQuads) {
  RenderEngine r;
  SceneObject& cam = r.Make("Cam", {0, 0, -10});
  // The camera is needed for a draw to be recorded at all; it looks along +z at the system.
  cam.AddComponent<Camera>();
  ParticleSystem& ps = MakeSystem(r);
  ps.emission.rateOverTime = 60;
  ps.Play();
  // Half a second at 60 per second gives about 30 particles, with one either way for rounding in
  // the frame times.
  for (int i = 0; i < 30; ++i) r.Frame(1.0 / 60.0);
  EXPECT_NEAR(ps.particleCount(), 30, 1);
  const auto& draws = r.render().lastDraws();
  ASSERT_EQ(draws.size(), 1u);
  // All particles share one mesh and one draw, with four vertices each.
  EXPECT_EQ(draws[0].mesh->vertexCount(), size_t(ps.particleCount()) * 4);
  EXPECT_EQ(draws[0].queue, RenderQueue::Transparent);
}

TEST(TrailPoints, DropAfterTheirTime) {
  RenderEngine r;
  SceneObject& o = r.Make("Comet");
  auto* trail = o.AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  // Less than the 0.5 units moved per frame, so each frame lays a point.
  trail->minVertexDistance = 0.1f;
  // Moving 0.5 units a frame at 10 frames a second.
  for (int i = 0; i < 10; ++i) {
    o.transform().SetPosition({0.5f * float(i), 0, 0});
    r.Frame(0.1);
  }
  // Points younger than 0.5 s: the last five (or six, at the edge).
  EXPECT_GE(trail->positionCount(), 5);
  EXPECT_LE(trail->positionCount(), 6);
  EXPECT_NEAR(trail->GetPosition(trail->positionCount() - 1).x, 4.5f, 1e-4f);
  // Six points 0.5 apart that end at 4.5 begin at 2.0, the furthest back the trail may reach.
  EXPECT_GE(trail->GetPosition(0).x, 2.0f);
  // Standing still: no new points, and the old ones expire.
  trail->emitting = false;
  // Six frames are 0.6 s, longer than the 0.5 s a point lives.
  for (int i = 0; i < 6; ++i) r.Frame(0.1);
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST(TrailPoints, MinVertexDistanceSkipsSmallMoves) {
  RenderEngine r;
  SceneObject& o = r.Make("Comet");
  auto* trail = o.AddComponent<TrailRenderer>();
  // Far longer than the one second of the run, so no point expires and only the distance rule
  // decides the count.
  trail->time = 10;
  trail->minVertexDistance = 1;
  for (int i = 0; i < 20; ++i) {
    // Steps of 0.25 are exact in floating point, so every fourth one reaches the distance of 1
    // exactly: points at 0, 1, 2, 3 and 4.
    o.transform().SetPosition({0.25f * float(i), 0, 0});
    r.Frame(0.05);
  }
  // 0 .. 4.75 in steps of 0.25 lays a point every whole unit.
  EXPECT_EQ(trail->positionCount(), 5);
}

}  // namespace
}  // namespace engine::testing
