/*
 * Puts an edge or a glow round the objects of one layer by filming them into a mask texture and
 * mixing that mask into a camera's picture. Each effect keeps a disabled child camera at the main
 * camera's place. OnPreRender films the mask through it with a replacement shader and records that
 * in masked_; OnRenderImage, later in the same render, reads the mask, or copies the picture
 * through when masked_ is false or a resource is lacking. OutlineTarget feeds the mask by moving a
 * tree of objects onto the layer and back.
 */
#include "engine/render/outline.h"

#include <vector>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/render/device.h"
#include "engine/render/render_system.h"
#include "engine/render/renderable.h"
#include "engine/render/shader.h"

namespace engine {

namespace {

// The empty test on passes comes before ProgramOk, which is asked about pass 0 and so needs at
// least one pass.
bool Supported(Engine& e, const std::shared_ptr<Shader>& s) {
  auto* render = e.Find<RenderSystem>();
  return render && s && !s->passes.empty() && render->device().ProgramOk(*s, 0);
}

// An engine without a render system counts as headless, so the effects take no texture there.
bool Headless(Engine& e) {
  auto* render = e.Find<RenderSystem>();
  return !render || render->headless();
}

// Something of this engine is drawn on the outline layer: otherwise there is no edge to find and
// the effects only pass the picture on.
bool AnyOnOutlineLayer(Engine& e) {
  for (size_t i = 0, n = Listed<Renderable>::Count(); i < n; ++i) {
    // The list is shared between engines and a slot can be null, hence the null tests and the
    // comparison with e.
    Renderable* r = Listed<Renderable>::At(i);
    Component* c = r ? r->component() : nullptr;
    if (c && &c->engine() == &e && c->isActiveAndEnabled() && c->object().layer() == kOutlineLayer) return true;
  }
  return false;
}

// A texture the pool owns, lent to a material for one draw.
std::shared_ptr<Texture> Lent(Texture& t) { return std::shared_ptr<Texture>(std::shared_ptr<Texture>(), &t); }

// Copies only what shapes the picture, so the mask lines up with it. Clear flags, culling mask,
// depth and target stay as they are in `to`; the callers set their own.
void CopyView(const Camera& from, Camera& to) {
  to.orthographic = from.orthographic;
  to.fieldOfView = from.fieldOfView;
  to.orthographicSize = from.orthographicSize;
  to.nearClipPlane = from.nearClipPlane;
  to.farClipPlane = from.farClipPlane;
  to.rect = from.rect;
  to.aspectOverride = from.aspectOverride;
}

// A child camera of the main one, at its place, that renders only on request.
Camera* MakeChildCamera(Camera& main, const char* name) {
  SceneObject& o = main.object().scene().CreateObject(name);
  o.transform().SetParent(&main.transform(), false);
  o.transform().SetLocalPosition(Vec3(0));
  o.transform().SetLocalRotation(Quat(1, 0, 0, 0));
  o.transform().SetLocalScale(Vec3(1));
  Camera* cam = o.AddComponent<Camera>();
  cam->SetEnabled(false);
  return cam;
}

}  // namespace

// A failed test is not remembered: each call tries again until the shader is usable. Once made,
// the material is kept, even if `shader` is assigned anew.
Material* PostEffectBase::_Material() {
  if (!_material && Supported(engine(), shader.ptr)) _material = std::make_shared<Material>(shader.ptr);
  return _material.get();
}

// --- PostEffectOutline ---

void PostEffectOutline::OnEnable() {
  // The camera lookup and the child camera belong to the first enable; later ones only switch the
  // child back on. started_ is set before the lookup, so it is not repeated when no Camera was
  // found.
  if (!started_) {
    started_ = true;
    mMainCam = object().GetComponent<Camera>();
    if (!mMainCam) return;
    mOutlineCam = MakeChildCamera(*mMainCam, "OutlineCam");
    CopyView(*mMainCam, *mOutlineCam);
    mOutlineCam->clearFlags = CameraClearFlags::SolidColor;
    mOutlineCam->backgroundColor = Color(0, 0, 0, 1);
    mOutlineCam->cullingMask = kOutlineMask;
    mOutlineCam->depth = -64;
  } else if (mOutlineCam) {
    mOutlineCam->object().SetActive(true);
  }
  if (!mOutlineMat && postOutlineShader) mOutlineMat = std::make_shared<Material>(postOutlineShader.ptr);
  TakeTexture();
}

void PostEffectOutline::OnDisable() {
  if (mOutlineCam) mOutlineCam->object().SetActive(false);
  ReleaseTexture();
}

// After an OnDisable this finds mRT empty and does nothing, so the texture is not handed back
// twice.
void PostEffectOutline::OnDestroy() { ReleaseTexture(); }

// Does nothing while a texture is held, so repeated enabling cannot leak one. When it takes none,
// mRT stays null, and that alone makes OnPreRender film nothing and OnRenderImage copy the
// picture.
void PostEffectOutline::TakeTexture() {
  if (mRT || !mOutlineCam || Headless(engine())) return;
  const Screen& s = engine().Get<Screen>();
  mRT = RenderTexture::GetTemporary(s.width, s.height, 0);
  mOutlineCam->SetTargetTexture(mRT);
}

void PostEffectOutline::ReleaseTexture() {
  if (!mRT) return;
  // The camera lets go of the texture before the pool gets it back; otherwise it would keep
  // drawing into one that the pool may lend to somebody else.
  if (mOutlineCam && mOutlineCam->alive()) mOutlineCam->SetTargetTexture(nullptr);
  RenderTexture::ReleaseTemporary(mRT);
  mRT.reset();
}

void PostEffectOutline::OnPreRender(Camera& camera) {
  if (&camera != mMainCam) return;
  // Worked out anew for each render of the main camera. The walk over all renderables stands last,
  // so it is skipped when something cheaper already rules the mask out.
  masked_ = mOutlineCam && mRT && simpleShader && AnyOnOutlineLayer(engine());
  if (masked_) mOutlineCam->RenderWithShader(simpleShader.ptr, "");
}

void PostEffectOutline::OnRenderImage(RenderTexture& source, RenderTexture* destination) {
  if (!mOutlineMat || !mRT || !masked_) return Graphics::Blit(source, destination);
  mOutlineMat->SetColor("_Color", outlineColor);
  mOutlineMat->SetFloat("_Width", float(outlineWidth));
  mOutlineMat->SetFloat("_Alpha", outlineAlpha);
  mOutlineMat->SetTexture("_SceneTex", Lent(source));
  // The edge pass draws into a temporary of the picture's size, and the built-in blit then copies
  // that to destination, which is null when the result belongs in the camera's own target.
  rtTemp = RenderTexture::GetTemporary(source.width(), source.height(), 0);
  Graphics::Blit(*mRT, rtTemp, mOutlineMat.get(), 0);
  Graphics::Blit(*rtTemp, destination);
  RenderTexture::ReleaseTemporary(rtTemp);
  rtTemp.reset();
  // Lent gives the material a pointer without ownership, and the caller may recycle source once
  // this returns, so the material must not keep it.
  mOutlineMat->SetTexture("_SceneTex", nullptr);
}

// --- OutlinePostEffectX ---

void OutlinePostEffectX::Awake() {
  mainCam = object().GetComponent<Camera>();
  if (!mainCam) return;
  std::vector<SceneObject*> old;
  // Children are gathered first and destroyed in a second loop, so the child list is not changed
  // while it is being walked. Afterwards just one child of this name remains.
  for (Transform* child : transform().children())
    if (child->object().name() == "additionalCam") old.push_back(&child->object());
  for (SceneObject* o : old) object().scene().DestroyNow(o);
  additionalCam = MakeChildCamera(*mainCam, "additionalCam");
  SetUpCamera();
}

// Runs from Awake and again on each enable, so changes to the main camera's lens are picked up
// then. A texture already held is kept.
void OutlinePostEffectX::SetUpCamera() {
  if (!mainCam || !additionalCam) return;
  Transform& t = additionalCam->transform();
  t.SetParent(&mainCam->transform(), false);
  t.SetLocalPosition(Vec3(0));
  t.SetLocalRotation(Quat(1, 0, 0, 0));
  t.SetLocalScale(Vec3(1));
  // The whole view, projection included: an orthographic main camera gets an orthographic mask.
  CopyView(*mainCam, *additionalCam);
  additionalCam->clearFlags = CameraClearFlags::SolidColor;
  additionalCam->backgroundColor = Color(0, 0, 0, 0);
  additionalCam->cullingMask = kOutlineMask;
  additionalCam->depth = -999;
  if (!renderTexture && !Headless(engine()))
    renderTexture = RenderTexture::GetTemporary(mainCam->pixelWidth() >> downSample, mainCam->pixelHeight() >> downSample, 0);
}

void OutlinePostEffectX::OnEnable() {
  SetUpCamera();
  if (additionalCam) additionalCam->object().SetActive(true);
}

// The texture is kept until OnDestroy. With the child inactive, OnPreRender sets masked_ to false.
void OutlinePostEffectX::OnDisable() {
  if (additionalCam && additionalCam->alive()) additionalCam->object().SetActive(false);
}

void OutlinePostEffectX::OnDestroy() {
  if (renderTexture) RenderTexture::ReleaseTemporary(renderTexture);
  renderTexture.reset();
  if (additionalCam && additionalCam->alive()) object().scene().Destroy(&additionalCam->object());
  additionalCam = nullptr;
}

void OutlinePostEffectX::OnPreRender(Camera& camera) {
  if (&camera != mainCam) return;
  masked_ = additionalCam && additionalCam->object().activeInHierarchy() && outlineShader && AnyOnOutlineLayer(engine());
  if (!masked_) return;
  const Screen& s = engine().Get<Screen>();
  const int w = s.width >> downSample, h = s.height >> downSample;
  // The mask follows the screen size shifted right by downSample: 1920 by 1080 with downSample 1
  // gives 960 by 540. A texture of another size goes back to the pool and is replaced.
  if (renderTexture && (renderTexture->width() != w || renderTexture->height() != h)) {
    RenderTexture::ReleaseTemporary(renderTexture);
    renderTexture.reset();
  }
  if (!renderTexture) renderTexture = RenderTexture::GetTemporary(w, h, 0);
  // Set on each render, because the texture may just have been exchanged.
  additionalCam->SetTargetTexture(renderTexture);
  additionalCam->RenderWithShader(outlineShader.ptr, "");
}

void OutlinePostEffectX::OnRenderImage(RenderTexture& source, RenderTexture* destination) {
  Material* m = _Material();
  if (!m || !renderTexture || !masked_) return Graphics::Blit(source, destination);
  const int w = source.width() >> downSample, h = source.height() >> downSample;
  auto a = RenderTexture::GetTemporary(w, h, 0);
  auto b = RenderTexture::GetTemporary(w, h, 0);
  m->SetVector("_offsets", {0, samplerScale, 0, 0});
  Texture* current = renderTexture.get();
  // Each round blurs vertically into a and then horizontally into b, so no draw reads the texture
  // it writes. With iteration 1 the draws go mask to a, a to b, b to a, a to b. The exit test
  // stands after the round, so even 0 or less blurs once, and b holds the final result.
  for (int i = 0;; ++i) {
    Graphics::Blit(*current, a, m, 0);
    m->SetVector("_offsets", {samplerScale, 0, 0, 0});
    Graphics::Blit(*a, b, m, 0);
    if (i >= iteration) break;
    m->SetVector("_offsets", {0, samplerScale, 0, 0});
    current = b.get();
  }
  m->SetTexture("_OriTex", Lent(*renderTexture));
  m->SetTexture("_BlurTex", Lent(*b));
  m->SetColor("_OutlineColor", outlineColor);
  Graphics::Blit(source, destination, m, 1);
  // The material outlives this call while a and b return to the pool, so the borrowed pointers are
  // cleared first.
  m->SetTexture("_OriTex", nullptr);
  m->SetTexture("_BlurTex", nullptr);
  RenderTexture::ReleaseTemporary(a);
  RenderTexture::ReleaseTemporary(b);
}

void OutlineTarget::SetOutlined(bool on) {
  // Without this test a second call with true would record kOutlineLayer as the objects' own
  // layer, and they could not be put back.
  if (on == outlined_) return;
  outlined_ = on;
  if (!on) {
    for (auto& [o, layer] : layers_)
      if (o) o->SetLayer(layer);
    layers_.clear();
    return;
  }
  SceneObject* root = target ? target.get() : &object();
  // Walks the tree with an explicit stack and notes each layer before overwriting it. Membership
  // is fixed at this moment: a child attached later is neither moved nor restored.
  std::vector<SceneObject*> todo{root};
  while (!todo.empty()) {
    SceneObject* o = todo.back();
    todo.pop_back();
    layers_.emplace_back(Ref<SceneObject>(o), o->layer());
    o->SetLayer(kOutlineLayer);
    for (Transform* c : o->transform().children()) todo.push_back(&c->object());
  }
}

void RegisterOutlineEffects(TypeRegistry& registry) {
  registry.Register<OutlineTarget>().Field("target", &OutlineTarget::target);
  registry.Register<PostEffectOutline>()
      .Field("simpleShader", &PostEffectOutline::simpleShader)
      .Field("postOutlineShader", &PostEffectOutline::postOutlineShader)
      .Field("outlineColor", &PostEffectOutline::outlineColor)
      .Field("outlineWidth", &PostEffectOutline::outlineWidth)
      .Field("outlineAlpha", &PostEffectOutline::outlineAlpha);
  // The cast turns the base class's member pointer into one of OutlinePostEffectX, so the
  // inherited shader is registered like the class's own fields.
  registry.Register<OutlinePostEffectX>()
      .Field("shader", static_cast<Asset<Shader> OutlinePostEffectX::*>(&PostEffectBase::shader))
      .Field("outlineShader", &OutlinePostEffectX::outlineShader)
      .Field("samplerScale", &OutlinePostEffectX::samplerScale)
      .Field("downSample", &OutlinePostEffectX::downSample)
      .Field("iteration", &OutlinePostEffectX::iteration)
      .Field("outlineColor", &OutlinePostEffectX::outlineColor);
}

}  // namespace engine
