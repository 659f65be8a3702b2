// The small effect components without a window: the particle effect on real time, and the image
// effect base's material check.
#include "engine/render/image_effects.h"

#include "engine/content/resources.h"
#include "engine/render/particle_system.h"
#include "engine/render/shader.h"
#include "fixture.h"

namespace engine::testing {
namespace {

// Does not play by itself, so each test decides what starts it. 30 particles a second, living 3
// seconds at speed 2, give the numbers the checks below rest on.
ParticleSystem& Sparkle(RenderEngine& r, const char* name) {
  SceneObject& o = r.Make(name);
  auto* ps = o.AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->startSpeed = RandomRange{2};
  ps->startLifetime = RandomRange{3};
  ps->emission.rateOverTime = 30;
  return *ps;
}

// The distance of the farthest particle from the origin of their positions, or 0 when there are
// none.
float Spread(const ParticleSystem& ps) {
  float far = 0;
  for (auto& p : ps.particles()) far = std::max(far, glm::length(p.position));
  return far;
}

TEST(TimeIgnoreEffect, MovesOnWhileTheGameClockIsStopped) {
  RenderEngine r;
  ParticleSystem& ignoring = Sparkle(r, "Ignoring");
  auto* effect = ignoring.object().AddComponent<TimeIgnoreEffect>();
  ParticleSystem& plain = Sparkle(r, "Plain");
  r.Frame();
  // Stopped after one normal frame, so both systems are already set up and differ just in how they
  // are played.
  r.engine.clock().SetTimeScale(0);
  effect->PlayIgnoreTime();
  plain.Play();
  r.Frame();
  EXPECT_TRUE(effect->mIsPlaying);
  EXPECT_FALSE(effect->mIsFirstFrame) << "the first frame only starts it";
  EXPECT_FLOAT_EQ(effect->mPassedTime, 0);
  for (int i = 0; i < 30; ++i) r.Frame();
  // 30 frames of a sixtieth of a second. By then about 15 particles are out, none old enough to
  // die, and the oldest has flown close to 1 unit, which leaves the two limits below ample room.
  EXPECT_NEAR(effect->mPassedTime, 0.5f, 0.02f);
  EXPECT_GT(ignoring.particleCount(), 5) << "it emits on real time";
  EXPECT_GT(Spread(ignoring), 0.5f) << "and its particles fly";
  EXPECT_EQ(plain.particleCount(), 0) << "a plain effect waits for the game clock";
  effect->Clear();
  r.Frame();
  EXPECT_FALSE(effect->mIsPlaying);
  EXPECT_EQ(ignoring.particleCount(), 0);
}

// Adds nothing to the base; it gives the test a component to attach.
struct Probe : MyImageEffectBase {
  LOCKUP_COMPONENT(Probe)
};

TEST(MyImageEffectBase, MakesAMaterialOnlyForAShaderItCanRunAndKeepsAFittingOne) {
  RenderEngine r;
  auto* probe = r.Make("Cam").AddComponent<Probe>();
  auto blur = r.engine.Get<Resources>().Load<Shader>("Shaders/MyBlur");
  auto blit = r.engine.Get<Resources>().Load<Shader>("Shaders/Blit");
  // Checked first, because a shader that failed to load would be null and turn the checks below
  // into repeats of the null case.
  ASSERT_TRUE(blur && blit);
  EXPECT_EQ(probe->CheckShaderAndCreateMaterial(nullptr, nullptr), nullptr);
  auto made = probe->CheckShaderAndCreateMaterial(blur, nullptr);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->shader(), blur);
  // The very same object comes back, so a caller can pass its material in again and again without
  // piling up new ones.
  EXPECT_EQ(probe->CheckShaderAndCreateMaterial(blur, made), made) << "kept";
  auto other = probe->CheckShaderAndCreateMaterial(blit, made);
  ASSERT_TRUE(other);
  // A material with another shader is replaced by a new one and not switched over.
  EXPECT_NE(other, made);
  EXPECT_EQ(other->shader(), blit);
}

}  // namespace
}  // namespace engine::testing
