/*
 * Draws each frame: it lists the live renderables and lights, advances them, renders the cameras
 * in order and lays the screen overlays on top. RenderCamera turns renderables into sorted draw
 * commands, draws the shadow map, the opaque draws, the sky and the transparent draws, then runs
 * the image effects. It can be entered again from a camera listener, so collected commands live on
 * a stack of contexts. State passes between the steps in members: scan_ holds the frame's lists,
 * cover_ what the interface hides, clipFirst_ and clipCount_ the rows left to draw, and
 * effectCamera_ tells Blit where a null destination leads.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/content/resources.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/device.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"

namespace engine {

namespace {

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Frustum planes (n, d) of a GL clip matrix: inside when dot(n, p) + d >= 0.
std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
  // glm stores columns, so the transpose makes t[i] the rows of m. A point is inside when -w <= x
  // <= w, which gives row 3 plus and minus row 0, and likewise for y and z. For an identity matrix
  // the first plane is (1, 0, 0, 1): x = -1 lies on it.
  Mat4 t = glm::transpose(m);
  std::array<Vec4, 6> planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (Vec4& p : planes) p /= glm::length(Vec3(p));
  return planes;
}

// r is how far the box reaches along the plane's normal. With n = (1, 0, 0), d = 1, a centre at x
// = -3 and extents of 1, the distance is -2, below -1, so the box is outside. A box that is
// outside near a frustum corner but not behind any single plane is kept: the test may draw too
// much, but does not drop a visible box.
bool Outside(const std::array<Vec4, 6>& planes, const Bounds& b) {
  for (const Vec4& p : planes) {
    Vec3 n(p);
    float r = glm::dot(glm::abs(n), b.extents);
    if (glm::dot(n, b.center) + p.w < -r) return true;
  }
  return false;
}

}  // namespace

RenderSystem::RenderSystem(Engine& engine, bool headless) : engine_(&engine), headless_(headless) {
  if (!headless) device_ = MakeGlDevice();
  // Without a GL device the null device takes over and headless_ turns true even if the caller
  // asked for drawing, so code that tests headless() sees what really runs.
  if (!device_) {
    if (!headless) log::Error("No OpenGL context: drawing with the null device");
    device_ = MakeNullDevice();
    headless_ = true;
  }
  // A quad covering the target in clip space, for blits and the sky.
  blitQuad_.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  blitQuad_.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  blitQuad_.indices = {0, 1, 2, 0, 2, 3};
  blitQuad_.MarkChanged();
  // Copied after the positions are filled in. The sky needs its own mesh because DrawSky rewrites
  // the normals on each draw, hence dynamic.
  skyQuad_ = blitQuad_;
  skyQuad_.dynamic = true;
  skyQuad_.normals.assign(4, Vec3(0, 0, 1));
  skyQuad_.MarkChanged();
}

RenderSystem::~RenderSystem() { Shutdown(); }

// The destructor calls this as well, so it has to bear a second run after an explicit call.
void RenderSystem::Shutdown() {
  pool_.Clear();
  if (device_) device_->Shutdown();
}

// A failed load is cached as null too: the error is logged once per path and the load is not tried
// again. Callers must handle null.
std::shared_ptr<Shader> RenderSystem::GetShader(std::string_view path) {
  for (auto& [p, s] : shaders_)
    if (p == path) return s;
  std::shared_ptr<Shader> shader;
  if (auto* res = engine_->Find<Resources>()) shader = res->Load<Shader>(path);
  if (!shader) log::Error("Missing built-in shader ", path);
  shaders_.emplace_back(std::string(path), shader);
  return shader;
}

// Returns one shared material per shader path, so a change to it shows in everything drawn with
// it. Null is cached when the shader is missing.
std::shared_ptr<Material> RenderSystem::DefaultMaterial(std::string_view shaderPath) {
  for (auto& [p, m] : defaults_)
    if (p == shaderPath) return m;
  std::shared_ptr<Material> m;
  if (auto shader = GetShader(shaderPath)) m = std::make_shared<Material>(shader);
  defaults_.emplace_back(std::string(shaderPath), m);
  return m;
}

std::shared_ptr<Texture> RenderSystem::BuiltinTexture(std::string_view name) {
  for (auto& [n, t] : builtinTextures_)
    if (n == name) return t;
  // An unknown name gives white. "normal" is the flat direction (0, 0, 1) packed from -1..1 into
  // 0..1.
  Color c = name == "black" ? Color(0, 0, 0, 1) : name == "grey" ? Color(0.5f, 0.5f, 0.5f, 1)
            : name == "normal" ? Color(0.5f, 0.5f, 1, 1) : Color::White();
  auto t = std::make_shared<Texture>(1, 1, c);
  t->filter = FilterMode::Point;
  builtinTextures_.emplace_back(std::string(name), t);
  return t;
}

// Fills scan_ at most once per frame number, so RenderCamera can call it freely, also for a camera
// rendered outside RenderFrame. Objects may die after the scan, which is why its readers test
// alive() again.
void RenderSystem::ScanScene() {
  uint64_t frame = engine_->clock().frameCount();
  if (frame == scanFrame_) return;
  scanFrame_ = frame;
  scan_.renderables.clear();
  scan_.overlays.clear();
  scan_.lights.clear();
  // Renderables and lights list themselves when made; only this engine's live ones count.
  Listed<Renderable>::Compact();
  for (size_t i = 0, n = Listed<Renderable>::Count(); i < n; ++i) {
    Renderable* r = Listed<Renderable>::At(i);
    Component* c = r ? r->component() : nullptr;
    if (!c || !c->isActiveAndEnabled() || &c->engine() != engine_) continue;
    (r->IsScreenOverlay() ? scan_.overlays : scan_.renderables).emplace_back(c, r);
  }
  Listed<Light>::Compact();
  for (size_t i = 0, n = Listed<Light>::Count(); i < n; ++i) {
    Light* l = Listed<Light>::At(i);
    if (l && l->isActiveAndEnabled() && &l->engine() == engine_) scan_.lights.push_back(l);
  }
  // Brightest first: LightsFor takes the first two that fit and RenderCamera the first that casts
  // shadows. The stable sort keeps equal lights in list order, so they do not swap places between
  // frames.
  std::stable_sort(scan_.lights.begin(), scan_.lights.end(),
                   [](Light* a, Light* b) { return a->intensity > b->intensity; });
}

// Runs once per RenderFrame, not per camera, so time does not pass faster when several cameras
// show the same thing. It runs before the drawing_ test, so simulations go on when nothing is
// drawn.
void RenderSystem::Simulate() {
  Clock& clock = engine_->clock();
  for (auto& [component, renderable] : scan_.renderables) renderable->AdvanceFrame(clock);
  for (auto& [component, renderable] : scan_.overlays) renderable->AdvanceFrame(clock);
}

void RenderSystem::RenderFrame() {
  frameStats_ = {};
  device_->BeginCounting(countSamples_ && drawing_);  // the stats count this pass only
  // A number no frame reaches, which forces a fresh scan even if a camera was already rendered in
  // this frame.
  scanFrame_ = ~0ull;
  ScanScene();
  Simulate();
  if (!drawing_) {
    stats_ = frameStats_;
    return;
  }
  // Unsigned: the idle test below treats frame 0 apart because frame - 1 would wrap round to the
  // largest value.
  const uint64_t frame = engine_->clock().frameCount();
  // A copy, so listeners that add or remove cameras during the loop do not disturb the indices
  // used by Hidden and CoveredRows.
  const std::vector<Camera*> cameras = Camera::allCameras();
  for (size_t i = 0; i < cameras.size(); ++i) {
    Camera* camera = cameras[i];
    // A camera drawing into a texture draws only while something shows that texture: the
    // interface built this frame, or a draw of this frame or the last one.
    if (const RenderTexture* target = camera->target(); target && !target->ShownSince(frame > 0 ? frame - 1 : 0)) {
      ++frameStats_.idleCameras;
      continue;
    }
    // A camera skipped here is not rendered at all, so its listeners and image effects do not run
    // either.
    if (Hidden(cameras, i)) {
      ++frameStats_.hiddenCameras;
      continue;
    }
    // Leaves its answer in clipFirst_ and clipCount_, which the RenderCamera call right after it
    // takes over. A clipCount_ of -1 means no clipping.
    CoveredRows(cameras, i);
    RenderCamera(*camera, camera->replacementShader().get(), camera->replacementTag());
    clipCount_ = -1;
    // What a camera drew into a texture starts drawing now, while the CPU prepares the rest.
    if (camera->target()) device_->Flush();
  }
  // The scene draws while the CPU sends the interface.
  device_->Flush();

  if (!scan_.overlays.empty()) {
    Screen& screen = engine_->Get<Screen>();
    device_->BindTarget(nullptr, screen.width, screen.height);
    device_->SetViewport(0, 0, screen.width, screen.height);
    // Colour is not cleared, so the overlays are painted over what the cameras drew.
    device_->Clear(false, Color::Clear(), true, true);
    // One unit is one pixel with the origin at the bottom left: on a 1920 by 1080 screen (0, 0)
    // maps to clip (-1, -1) and (1920, 1080) to (1, 1).
    Mat4 proj = glm::orthoLH_NO(0.0f, float(screen.width), 0.0f, float(screen.height), -1000.0f, 1000.0f);
    RenderContext& ctx = PushContext();
    ctx.Begin(nullptr, Mat4(1.0f), proj, screen.width, screen.height, float(engine_->clock().time()));
    for (auto& [component, renderable] : scan_.overlays) {
      ctx.SetSource(component, component->object().layer());
      renderable->Render(ctx);
    }
    ctx.Sort();
    DrawUniforms u;
    u.proj = proj;
    u.viewProj = proj;
    u.time = float(engine_->clock().time());
    u.screenSize = {float(screen.width), float(screen.height)};
    DrawCommands(ctx.commands().begin(), ctx.commands().end(), u, nullptr, {});
    PopContext();
  }
  pool_.EndFrame();
  frameStats_.device = device_->TakeCounters();
  frameStats_.drawCalls = frameStats_.device.drawCalls;
  // Published only when complete, so a reader of stats_ during the frame sees the previous frame's
  // numbers.
  stats_ = frameStats_;
}

void RenderSystem::CoverScreen(const Camera* camera) {
  const uint64_t frame = engine_->clock().frameCount();
  // The first report of a new frame throws the old ones away, and readers compare cover_.frame, so
  // a cover counts only for the frame that reported it. A null camera stands for the screen
  // overlay.
  if (cover_.frame != frame) cover_ = {frame, false, {}, {}};
  if (camera) cover_.cameras.push_back(camera);
  else cover_.overlay = true;
}

// bottom and top are numbers of rows counted inwards from the two screen edges; negative values
// become 0.
void RenderSystem::CoverScreenRows(const Camera* camera, int bottom, int top) {
  const uint64_t frame = engine_->clock().frameCount();
  if (cover_.frame != frame) cover_ = {frame, false, {}, {}};
  cover_.rows.push_back({camera, std::max(bottom, 0), std::max(top, 0)});
}

// The rows of the screen that cameras[index] need not draw: those covered by something opaque
// drawn after it (by the screen overlay, or with a later camera), when it draws straight to
// the screen over the whole of it.
void RenderSystem::CoveredRows(const std::vector<Camera*>& cameras, size_t index) {
  clipCount_ = -1;
  const Camera& camera = *cameras[index];
  const uint64_t frame = engine_->clock().frameCount();
  if (camera.target() || cover_.frame != frame || cover_.rows.empty()) return;
  const ViewportRect& r = camera.rect;
  // Rows are counted on the whole screen, so a camera with a smaller viewport is left unclipped.
  if (r.x > 0 || r.y > 0 || r.x + r.width < 1 || r.y + r.height < 1) return;
  int bottom = 0, top = 0;
  for (const Cover::Rows& rows : cover_.rows) {
    const bool later = !rows.camera || std::find(cameras.begin() + std::ptrdiff_t(index) + 1, cameras.end(),
                                                 rows.camera) != cameras.end();
    if (!later) continue;
    // Each cover is a band starting at an edge, so the largest one contains the others and they
    // are not added up.
    bottom = std::max(bottom, rows.bottom);
    top = std::max(top, rows.top);
  }
  const int height = engine_->Get<Screen>().height;
  // Nothing to leave out, or bands that meet and leave no row: both end without a clip. Otherwise,
  // with 1080 rows, 200 covered at the bottom and 100 at the top, drawing starts at row 200 and
  // takes 780 rows.
  if (bottom + top <= 0 || bottom + top >= height) return;
  clipFirst_ = bottom;
  clipCount_ = height - bottom - top;
}

// Whether the picture of cameras[index] is painted over before anyone sees it: by a later camera
// that clears its whole target, or (on the screen) by a covering interface drawn later.
bool RenderSystem::Hidden(const std::vector<Camera*>& cameras, size_t index) const {
  const Camera& camera = *cameras[index];
  const RenderTexture* target = camera.target();
  const uint64_t frame = engine_->clock().frameCount();
  // Interface covers apply to cameras drawing to the screen, and only if reported in this frame.
  const bool covered = !target && cover_.frame == frame;
  if (covered && cover_.overlay) return true;
  for (size_t j = index + 1; j < cameras.size(); ++j) {
    const Camera& later = *cameras[j];
    if (later.target() != target) continue;
    if (covered && std::find(cover_.cameras.begin(), cover_.cameras.end(), &later) != cover_.cameras.end()) return true;
    // The other clear modes keep the earlier colours, so they hide nothing. The size test below
    // matters because RenderCamera returns before clearing when a camera has no pixels.
    const bool clears = later.clearFlags == CameraClearFlags::Skybox || later.clearFlags == CameraClearFlags::SolidColor;
    const ViewportRect& r = later.rect;
    const bool whole = r.x <= 0 && r.y <= 0 && r.x + r.width >= 1 && r.y + r.height >= 1;
    if (clears && whole && later.pixelWidth() > 0 && later.pixelHeight() > 0) return true;
  }
  return false;
}

void RenderSystem::LightsFor(int layer, DrawUniforms& u) const {
  int found = 0;
  // Black stands for no light, so the directions can stay unset when fewer than two lights reach
  // the layer.
  u.lightColor = u.light2Color = Vec3(0);
  for (Light* l : scan_.lights) {
    if (!l->alive() || !l->isActiveAndEnabled() || !l->Lights(layer)) continue;
    Vec3 toLight = -l->direction();
    Vec3 color = Rgb(l->color) * l->intensity;
    if (found == 0) {
      u.lightDir = toLight;
      u.lightColor = color;
    } else {
      u.light2Dir = toLight;
      u.light2Color = color;
    }
    if (++found == 2) break;
  }
}

// A null target means the screen. Blit uses this too, so the last image effect lands in the same
// target and viewport as a direct draw.
void RenderSystem::BindCameraTarget(Camera& camera) {
  Screen& screen = engine_->Get<Screen>();
  device_->BindTarget(camera.target(), screen.width, screen.height);
  PixelRect r = camera.pixelRect();
  device_->SetViewport(int(r.x), int(r.y), int(r.width), int(r.height));
}

void RenderSystem::RenderCamera(Camera& camera, const Shader* replacement, const std::string& tag) {
  if (!drawing_) return;
  ScanScene();
  const int pw = camera.pixelWidth(), ph = camera.pixelHeight();
  // This camera's own (a camera rendered from inside it draws all of its rows).
  const int clipFirst = clipFirst_, clipCount = clipCount_;
  clipCount_ = -1;
  // Returns before PushContext, so the context stack stays balanced.
  if (pw <= 0 || ph <= 0) return;
  ++frameStats_.cameras;
  auto listeners = camera.object().GetComponents<CameraListener>();
  // Runs before a context is pushed and before a target is bound, so a listener can render another
  // camera here, as the outline effects do, without its target or viewport leaking into this one.
  for (CameraListener* l : listeners) l->OnPreRender(camera);

  // Collect what the camera sees.
  const Mat4 view = camera.worldToCameraMatrix(), proj = camera.projectionMatrix();
  const float now = float(engine_->clock().time());
  RenderContext& ctx = PushContext();
  ctx.Begin(&camera, view, proj, pw, ph, now);
  const auto planes = FrustumPlanes(proj * view);
  for (auto& [component, renderable] : scan_.renderables) {
    if (!component->alive() || !component->isActiveAndEnabled()) continue;
    int layer = component->object().layer();
    // Layer n is bit n of the mask: layer 11 is seen when bit 2048 is set.
    if (!((camera.cullingMask >> layer) & 1)) continue;
    Bounds b;
    // A renderable that reports no bounds cannot be culled and is drawn each time.
    if (renderable->GetWorldBounds(b) && Outside(planes, b)) {
      ++frameStats_.culled;
      continue;
    }
    ctx.SetSource(component, layer);
    renderable->Render(ctx);
  }
  ctx.Sort();

  // Shadows from the brightest shadow-casting directional light.
  QualitySettings* quality = engine_->Find<QualitySettings>();
  Light* sun = nullptr;
  for (Light* l : scan_.lights)
    if (l->alive() && l->isActiveAndEnabled() && l->shadows != LightShadows::None) {
      sun = l;
      break;
    }
  shadowsDrawn_ = false;
  const bool casters = std::any_of(ctx.commands().begin(), ctx.commands().end(), [](const DrawCommand& c) {
    return c.settings.castShadows && RenderQueue::IsOpaque(c.queue) && c.mesh->topology == MeshTopology::Triangles;
  });
  // Replacement renders get no shadows. The shadow map binds its own target and viewport, so it
  // has to be finished before this camera's target is bound below.
  if (sun && casters && quality && quality->shadows && quality->shadowDistance > 0 && !replacement)
    shadowsDrawn_ = DrawShadowMap(camera, *sun, ctx.commands());

  // Image effects: draw into a temporary, then let each effect pass it on.
  std::vector<ImageEffect*> effects;
  if (!replacement)
    for (auto& c : camera.object().components())
      if (c->isActiveAndEnabled())
        if (auto* e = dynamic_cast<ImageEffect*>(c.get())) effects.push_back(e);
  std::shared_ptr<RenderTexture> source;
  if (!effects.empty()) {
    // The temporary has the size of the camera's viewport and is therefore drawn from (0, 0). This
    // path uses no row clip: effects receive the whole picture.
    source = pool_.Get(pw, ph, 24);
    source->filter = FilterMode::Point;  // read back at its own size: one texel a pixel
    device_->BindTarget(source.get(), pw, ph);
    device_->SetViewport(0, 0, pw, ph);
  } else {
    BindCameraTarget(camera);
    // Rows an opaque interface covers later are neither cleared nor drawn.
    if (clipCount >= 0 && !replacement) {
      device_->SetRowClip(true, clipFirst, clipCount);
      frameStats_.rowsLeftAlone += ph - clipCount;
    }
  }

  // Clear. The sky is drawn after the opaque draws, only where nothing covers it.
  const bool sky = camera.clearFlags == CameraClearFlags::Skybox;
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
      device_->Clear(true, engine_->Find<RenderSettings>() ? engine_->Find<RenderSettings>()->skyHorizonColor
                                                           : camera.backgroundColor,
                     true, true);
      break;
    case CameraClearFlags::SolidColor: device_->Clear(true, camera.backgroundColor, true, true); break;
    // Depth keeps the colours already in the camera's target. A temporary from the pool holds no
    // earlier picture worth keeping, so its colour is cleared here and for Nothing as well.
    case CameraClearFlags::Depth: device_->Clear(source != nullptr, camera.backgroundColor, true, true); break;
    case CameraClearFlags::Nothing:
      if (source) device_->Clear(true, camera.backgroundColor, true, true);
      break;
  }

  DrawUniforms base;
  base.view = view;
  base.proj = proj;
  base.viewProj = proj * view;
  base.cameraPos = ctx.cameraPosition();
  base.time = now;
  base.screenSize = {float(pw), float(ph)};
  if (auto* rs = engine_->Find<RenderSettings>()) {
    base.ambient = Rgb(rs->ambientLight);
    base.fogColor = Rgb(rs->fogColor);
    base.fogRange = rs->fog ? Vec2(rs->fogStartDistance, rs->fogEndDistance) : Vec2(0, 0);
  }
  // shadowsDrawn_ can be true only if a sun was found above, so sun is not null here.
  if (shadowsDrawn_) {
    base.shadowStrength = sun->shadowStrength;
    base.shadowBias = sun->shadowBias;
    base.shadowMatrix = shadowMatrix_;
  }
  const auto& commands = ctx.commands();
  // Works as a split point because Sort has put the opaque queues first. The sky goes between the
  // halves, so transparent draws blend over it.
  auto firstTransparent = std::find_if(commands.begin(), commands.end(),
                                       [](const DrawCommand& c) { return !RenderQueue::IsOpaque(c.queue); });
  DrawCommands(commands.begin(), firstTransparent, base, replacement, tag);
  if (sky) DrawSky(camera);
  DrawCommands(firstTransparent, commands.end(), base, replacement, tag);
  lastDraws_ = commands;
  // The clip must end here, or it would also cut the effects, later cameras and the overlays.
  device_->SetRowClip(false, 0, 0);

  // Each effect reads source and writes dest, and source returns to the pool once read. With two
  // effects the first writes a temporary and the second gets a null destination, which Blit
  // resolves through effectCamera_ to the camera's own target. An effect that writes nothing to
  // its destination loses the picture.
  if (!effects.empty()) {
    effectCamera_ = &camera;
    for (size_t i = 0; i < effects.size(); ++i) {
      std::shared_ptr<RenderTexture> dest = i + 1 < effects.size() ? pool_.Get(pw, ph, 0) : nullptr;
      if (dest) dest->filter = FilterMode::Point;
      effects[i]->OnRenderImage(*source, dest.get());
      pool_.Release(source);
      source = dest;
    }
    effectCamera_ = nullptr;
  }
  for (CameraListener* l : listeners) l->OnPostRender(camera);
  PopContext();
}

RenderContext& RenderSystem::PushContext() {
  // Contexts are reused by depth. They are held through pointers, so a nested render that makes
  // the vector grow does not move the context an outer RenderCamera still refers to.
  if (contextDepth_ == contexts_.size()) contexts_.push_back(std::make_unique<RenderContext>());
  return *contexts_[contextDepth_++];
}

void RenderSystem::DrawCommands(DrawList first, DrawList last, const DrawUniforms& base, const Shader* replacement,
                                const std::string& tag) {
  DrawUniforms u = base;
  // No layer has this number, so the lights are looked up for the first command.
  int lastLayer = -1;
  const uint64_t frame = engine_->clock().frameCount();
  // Draws alike go as one instanced draw where the first of them stands.
  const bool instanced = instancing_ && !replacement;
  // An empty range passes null, since its first element must not be dereferenced.
  if (instanced) instances_.Group(first == last ? nullptr : &*first, size_t(last - first), false);
  for (DrawList it = first; it != last; ++it) {
    const DrawCommand& c = *it;
    // Marked before the skip for grouped draws below, so textures of every command count as shown.
    // RenderFrame relies on these marks to decide whether a camera that films into a texture is
    // still needed.
    if (c.settings.mainTexture) c.settings.mainTexture->MarkShown(frame);
    for (const Material::Param& p : c.material->params())
      if (p.texture) p.texture->MarkShown(frame);
    const size_t index = size_t(it - first);
    // This command has already gone out with the first of its group.
    if (instanced && instances_.Follows(index)) continue;
    int stride = 0, count = 1;
    const Vec4* records = instanced ? instances_.Records(index, stride, count) : nullptr;
    const Shader* shader = c.material->shader().get();
    // From here on first and last are pass numbers and hide the iterators of the same names.
    int first = 0, last = int(shader->passes.size()) - 1;
    if (replacement) {
      // With a tag, the command's own shader names the value and the replacement must have a pass
      // for it; commands lacking either are left out. Without a tag, pass 0 of the replacement
      // draws everything.
      if (!tag.empty()) {
        std::string value = shader->Tag(tag);
        if (value.empty()) continue;
        first = last = replacement->FindPass(value);
        if (first < 0) continue;
      } else {
        first = last = 0;
      }
      shader = replacement;
    } else if (c.settings.pass >= 0) {
      if (c.settings.pass > last) continue;
      first = last = c.settings.pass;
    }
    // Lights depend only on the layer, so u keeps them between neighbouring commands of one layer.
    if (c.layer != lastLayer) {
      LightsFor(c.layer, u);
      lastLayer = c.layer;
    }
    u.model = c.model;
    float strength = base.shadowStrength;
    u.shadowStrength = c.settings.receiveShadows ? strength : 0;
    for (int p = first; p <= last; ++p) {
      const ShaderPass& pass = shader->passes[size_t(p)];
      // A state written in the shader pass wins over the material's.
      const RenderState& state = pass.hasState ? pass.state : c.material->state();
      if (records) device_->DrawInstances(*c.mesh, *shader, p, *c.material, state, u, c.settings, records, stride, count);
      else device_->Draw(*c.mesh, *shader, p, *c.material, state, u, c.settings);
      frameStats_.triangles += count * int(c.mesh->triangleCount());
    }
  }
}

void RenderSystem::DrawSky(Camera& camera) {
  auto* rs = engine_->Find<RenderSettings>();
  if (!rs) return;
  if (!skyMaterial_) {
    if (auto shader = GetShader("Shaders/Sky")) skyMaterial_ = std::make_shared<Material>(shader);
    if (!skyMaterial_) return;
  }
  skyMaterial_->SetColor("_TopColor", rs->skyTopColor);
  skyMaterial_->SetColor("_HorizonColor", rs->skyHorizonColor);
  skyMaterial_->SetColor("_BottomColor", rs->skyBottomColor);
  // Each corner carries its world view direction; the sky shades by its height.
  const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Vec3 eye = camera.transform().position();
  for (int i = 0; i < 4; ++i) {
    Vec3 far = camera.ViewportToWorldPoint({corners[i].x, corners[i].y, 1.0f});
    // The corners run in the same order as the quad's positions, so each normal meets its own
    // corner. Orthographic rays are all parallel and would give a single colour; adding a small
    // part of the corner's offset keeps a slight gradient.
    skyQuad_.normals[size_t(i)] = camera.orthographic ? camera.transform().forward() + (far - eye) * 0.02f : far - eye;
  }
  // Needed after each rewrite so that the device takes up the new normals.
  skyQuad_.MarkChanged();
  RenderState state;  // at the far plane: only where the depth buffer is still clear
  state.depthTest = true;
  state.depthCompare = CompareFunction::LessEqual;
  state.depthWrite = false;
  state.cull = CullMode::Off;
  DrawUniforms u;
  device_->Draw(skyQuad_, *skyMaterial_->shader(), 0, *skyMaterial_, state, u, {});
}

// Fits an orthographic light view round the near part of the camera's view, draws the casters'
// depth into it and leaves shadowMatrix_ for the main pass. A false result means no map was drawn
// and the camera goes on without shadows.
bool RenderSystem::DrawShadowMap(Camera& camera, Light& light, const std::vector<DrawCommand>& commands) {
  QualitySettings& q = engine_->Get<QualitySettings>();
  // A sphere around the part of the view that gets shadows.
  float n = camera.nearClipPlane, f = std::min(camera.farClipPlane, q.shadowDistance);
  if (f <= n) return false;
  Vec3 corners[8];
  int k = 0;
  for (float d : {n, f})
    for (float y : {0.0f, 1.0f})
      for (float x : {0.0f, 1.0f}) corners[k++] = camera.ViewportToWorldPoint({x, y, d});
  Vec3 centre(0);
  for (auto& c : corners) centre += c / 8.0f;
  float radius = 0;
  for (auto& c : corners) radius = std::max(radius, glm::length(c - centre));
  // Rounded up to sixteenths, which swallows small rounding differences: 10.03 becomes 161 / 16 =
  // 10.0625. A changing radius would change the texel size and make the edges shimmer.
  radius = std::ceil(radius * 16.0f) / 16.0f;  // steady size as the camera turns
  const int res = std::clamp(q.shadowResolution, 128, 4096);
  Vec3 dir = light.direction();
  // A light pointing almost straight up or down is nearly parallel to the usual up vector, which
  // would leave the rotation undefined, so forward is used instead.
  Quat rot = math::LookRotation(dir, std::abs(dir.y) > 0.99f ? math::kForward : math::kUp);
  Mat4 lightView = glm::inverse(math::TRS(Vec3(0), rot, Vec3(1)));
  // Snap the centre to whole texels so shadow edges do not crawl as the camera moves.
  Vec3 lc = Vec3(lightView * Vec4(centre, 1));
  // The map spans 2 * radius. With a radius of 32 and 2048 texels one texel is 0.03125 units, and
  // a centre at x = 1.01 snaps to 1.0.
  float texel = 2 * radius / float(res);
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  float back = radius * 3;  // casters behind the slice still shade it
  Mat4 proj = glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, lc.z - back, lc.z + radius);
  Mat4 lightVP = proj * lightView;
  // Moves clip coordinates from -1..1 to the 0..1 of texture lookups: each axis is halved and
  // shifted by 0.5, which stands in the last column.
  const Mat4 bias = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
  shadowMatrix_ = bias * lightVP;

  if (!shadowMaterial_) {
    auto shader = GetShader(BuiltinShader::Shadow);
    if (!shader) return false;
    shadowMaterial_ = std::make_shared<Material>(shader);
  }
  device_->BindShadowTarget(res, light.shadows == LightShadows::Soft);
  device_->SetViewport(0, 0, res, res);
  device_->Clear(false, Color::Clear(), true, false);
  DrawUniforms u;
  u.view = lightView;
  u.proj = proj;
  u.viewProj = lightVP;
  RenderState state;
  int casters = 0;
  // Casters of one mesh go as one instanced draw.
  if (instancing_) instances_.Group(commands.data(), commands.size(), true);
  for (size_t index = 0; index < commands.size(); ++index) {
    const DrawCommand& c = commands[index];
    if (!c.settings.castShadows || !RenderQueue::IsOpaque(c.queue) || c.mesh->topology != MeshTopology::Triangles)
      continue;
    if (instancing_ && instances_.Follows(index)) continue;
    int stride = 0, count = 1;
    const Vec4* records = instancing_ ? instances_.Records(index, stride, count) : nullptr;
    u.model = c.model;
    // Starts from defaults and takes over only the bones, so the colour pass's other settings do
    // not reach the depth draw.
    DrawSettings skin;  // skinned casters keep their bones
    skin.bones = c.settings.bones;
    skin.boneCount = c.settings.boneCount;
    skin.positionsOnly = true;
    // A skinned character is made of closed parts: what the light meets first of it always faces
    // the light, so its back faces would add nothing. Other casters may be open and draw both sides.
    state.cull = skin.bones ? CullMode::Back : CullMode::Off;
    if (records)
      device_->DrawInstances(*c.mesh, *shadowMaterial_->shader(), 0, *shadowMaterial_, state, u, skin, records, stride, count);
    else
      device_->Draw(*c.mesh, *shadowMaterial_->shader(), 0, *shadowMaterial_, state, u, skin);
    casters += count;
  }
  frameStats_.shadowCasters += casters;
  return true;
}

// Draws source over the whole target as a quad. A null material means the built-in copy; if that
// or the material's shader is missing, nothing is drawn.
void RenderSystem::Blit(const Texture& source, RenderTexture* destination, const Material* material, int pass) {
  if (!material) {
    if (!blitMaterial_) blitMaterial_ = DefaultMaterial(BuiltinShader::Blit);
    material = blitMaterial_.get();
    if (!material) return;
  }
  if (!material->shader()) return;
  int w = 0, h = 0;
  if (destination) {
    device_->BindTarget(destination, destination->width(), destination->height());
    w = destination->width();
    h = destination->height();
    device_->SetViewport(0, 0, w, h);
  } else if (effectCamera_) {
    BindCameraTarget(*effectCamera_);
    w = effectCamera_->pixelWidth();
    h = effectCamera_->pixelHeight();
  } else {
    Screen& screen = engine_->Get<Screen>();
    device_->BindTarget(nullptr, screen.width, screen.height);
    w = screen.width;
    h = screen.height;
    device_->SetViewport(0, 0, w, h);
  }
  DrawUniforms u;
  u.screenSize = {float(w), float(h)};
  u.time = float(engine_->clock().time());
  DrawSettings settings;
  settings.mainTexture = &source;
  const Shader& shader = *material->shader();
  // A negative pass runs all passes in order, any other number just that one. The loop also checks
  // the pass count, so a number beyond the end draws nothing.
  int first = pass < 0 ? 0 : pass, last = pass < 0 ? int(shader.passes.size()) - 1 : pass;
  for (int p = first; p <= last && p < int(shader.passes.size()); ++p) {
    RenderState state = shader.passes[size_t(p)].hasState ? shader.passes[size_t(p)].state : material->state();
    // The copied state keeps the rest, such as blending, but depth and culling are forced off so
    // that nothing already in the target can hide the quad.
    state.depthTest = false;
    state.depthWrite = false;
    state.cull = CullMode::Off;
    device_->Draw(blitQuad_, shader, p, *material, state, u, settings);
  }
}

namespace Graphics {

// Effects call this without holding a render system: it finds the current engine's one and does
// nothing when there is none.
void Blit(const Texture& source, RenderTexture* destination, const Material* material, int pass) {
  if (!Engine::HasCurrent()) return;
  if (auto* rs = Engine::Current().Find<RenderSystem>()) rs->Blit(source, destination, material, pass);
}

void Blit(const Texture& source, const std::shared_ptr<RenderTexture>& destination, const Material* material,
          int pass) {
  Blit(source, destination.get(), material, pass);
}

bool SupportsImageEffects() { return true; }
bool SupportsRenderTextures() { return true; }

}  // namespace Graphics
}  // namespace engine
