/*
 * Components that change how a camera's picture or a particle system is produced. The blur sends
 * its source through a small temporary texture in two material passes, rechecking its material on
 * each draw through the base class. The flip mirrors its camera's projection just before
 * rendering, and its post-render callback undoes the device-wide culling change that goes with it.
 * The particle player is armed by PlayIgnoreTime and then stepped from Update by the unscaled
 * clock.
 */
#include "engine/render/image_effects.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/device.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"

namespace engine {

// --- MyImageEffectBase ---

void MyImageEffectBase::Start() {
  if (!Graphics::SupportsImageEffects()) SetEnabled(false);
}

// Only pass 0 is tested against the device. Handing back the caller's own material keeps the
// values set on it and avoids making one per draw. A different shader yields a fresh material
// without those values.
std::shared_ptr<Material> MyImageEffectBase::CheckShaderAndCreateMaterial(const std::shared_ptr<Shader>& shader,
                                                                          const std::shared_ptr<Material>& material) {
  auto* render = engine().Find<RenderSystem>();
  if (!shader || shader->passes.empty() || !render || !render->device().ProgramOk(*shader, 0)) return nullptr;
  if (material && material->shader() == shader) return material;
  return std::make_shared<Material>(shader);
}

// --- MyBlur ---

Material* MyBlur::GetMaterial() {
  mBlurMaterial = CheckShaderAndCreateMaterial(blurShader.ptr, mBlurMaterial);
  return mBlurMaterial.get();
}

void MyBlur::OnRenderImage(RenderTexture& source, RenderTexture* destination) {
  Material* m = GetMaterial();
  // A down-sampling below 1 has no size to blur through: the picture passes unchanged.
  if (!m || downSample < 1) return Graphics::Blit(source, destination);
  // With downSample 2, a 1280 x 720 source is drawn into 640 x 360. Pass 1 then stretches that
  // back up, so bilinear filtering is needed to interpolate between the few texels.
  mBuffer = RenderTexture::GetTemporary(source.width() / downSample, source.height() / downSample, 0);
  mBuffer->filter = FilterMode::Bilinear;
  Graphics::Blit(source, mBuffer, m, 0);
  Graphics::Blit(*mBuffer, destination, m, 1);
  RenderTexture::ReleaseTemporary(mBuffer);
  mBuffer.reset();
}

// --- FlipCamera ---

void FlipCamera::Awake() {
  mCam = object().GetComponent<Camera>();
  mMat = glm::scale(Mat4(1), Vec3(-1, 1, 1));
}

void FlipCamera::Enable(bool flag) {
  // The mirrored projection stays on the camera between frames, so switching off has to remove it
  // here.
  if (!flag && mCam) {
    mCam->ResetWorldToCameraMatrix();
    mCam->ResetProjectionMatrix();
  }
  mIsEnabled = flag;
}

void FlipCamera::OnPreRender(Camera& camera) {
  if (!mIsEnabled || &camera != mCam) return;
  // Starts from the camera's own matrices each frame: multiplying an already mirrored projection
  // by mMat again would cancel the flip.
  mCam->ResetWorldToCameraMatrix();
  mCam->ResetProjectionMatrix();
  // mMat is on the right, so view-space x is negated before projection: a point at x = 2 lands
  // where x = -2 would.
  mCam->SetProjectionMatrix(mCam->projectionMatrix() * mMat);
  // Mirroring reverses triangle winding, so without this front faces would be culled in place of
  // back faces.
  if (auto* render = engine().Find<RenderSystem>()) render->device().SetInvertCulling(true);
}

void FlipCamera::OnPostRender(Camera& camera) {
  if (!mIsEnabled || &camera != mCam) return;
  if (auto* render = engine().Find<RenderSystem>()) render->device().SetInvertCulling(false);
}

// --- TimeIgnoreEffect ---

void TimeIgnoreEffect::Start() { mEffet = object().GetComponent<ParticleSystem>(); }

void TimeIgnoreEffect::Play() {
  if (mEffet) mEffet->Play(true);
}

void TimeIgnoreEffect::PlayIgnoreTime() {
  if (!mEffet) mEffet = object().GetComponent<ParticleSystem>();
  mIsPlaying = true;
  mPassedTime = 0;
  mIsFirstFrame = true;
  if (mEffet) mEffet->Simulate(0, true, true);
}

void TimeIgnoreEffect::Update() {
  if (!mIsPlaying || !mEffet) return;
  // The first Update after PlayIgnoreTime adds no time, so the delta of the frame that started
  // playback does not push the effect past its beginning.
  if (mIsFirstFrame) {
    mIsFirstFrame = false;
    return;
  }
  const float dt = engine().clock().unscaledDeltaTime();
  mEffet->Simulate(dt, true, false);
  mPassedTime += dt;
}

void TimeIgnoreEffect::Clear() {
  mIsPlaying = false;
  if (!mEffet) return;
  mEffet->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  mEffet->Clear(true);
}

void RegisterImageEffects(TypeRegistry& registry) {
  registry.Register<MyBlur>()
      .Field("blurShader", &MyBlur::blurShader)
      .Field("downSample", &MyBlur::downSample);
  registry.Register<FlipCamera>().Field("mIsEnabled", &FlipCamera::mIsEnabled);
  registry.Register<TimeIgnoreEffect>()
      .Method("Play", &TimeIgnoreEffect::Play)
      .Method("PlayIgnoreTime", &TimeIgnoreEffect::PlayIgnoreTime)
      .Method("Clear", &TimeIgnoreEffect::Clear);
}

}  // namespace engine
