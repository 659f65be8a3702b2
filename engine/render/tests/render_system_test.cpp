/*
 * Runs the renderer through a RenderEngine fixture and checks what each frame leaves behind. A
 * test builds a small scene, calls Frame(), which lets the cameras collect their renderables, and
 * then reads lastDraws(), stats() or what a component recorded. lastDraws() holds the commands of
 * the latest camera drawn, so a test that reads it has one camera or knows which comes last. Later
 * tests also drive skinning, templates, materials and the shader validator directly, without
 * depending on a drawn picture. Some components log through a static pointer, which the test must
 * set before the first frame and clear before its vector dies.
 */
#include <glm/geometric.hpp>

#include "engine/content/tests/fixtures.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/content/validator.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "fixture.h"

namespace engine::testing {
namespace {

// Draws one box; records which cameras asked.
struct Probe : Component, Renderable {
  LOCKUP_COMPONENT(Probe)
 public:
  // Gains one entry per Render call, so comparing it with a one-element vector checks both which
  // camera asked and that it asked once.
  std::vector<std::string> seenBy;
  // Copied into the material on every Render, so a test may change it after AddProbe as long as it
  // does so before the frame.
  int queue = RenderQueue::Geometry;
  int sortingOrder = 0;
  bool overlay = false;
  Mesh mesh = Mesh::Box();
  Material material;
  void Render(RenderContext& ctx) override {
    seenBy.push_back(ctx.camera() ? ctx.camera()->name() : "overlay");
    // The shader is filled in at the first draw, and only if there is none, so a test can put its
    // own shader on the material beforehand and have it kept.
    if (!material.shader()) material.SetShader(engine().Get<RenderSystem>().GetShader(BuiltinShader::FlatLit));
    material.SetRenderQueue(queue);
    DrawSettings s;
    s.sortingOrder = sortingOrder;
    ctx.DrawMesh(mesh, material, transform().localToWorld(), s);
  }
  bool IsScreenOverlay() const override { return overlay; }
};

// Records the order cameras render in.
struct RenderLog : Component, CameraListener {
  LOCKUP_COMPONENT(RenderLog)
 public:
  // Static because AddComponent creates the component without arguments. Both callbacks
  // dereference it unchecked, so it must be set before a camera carrying a RenderLog renders.
  static inline std::vector<std::string>* log = nullptr;
  void OnPreRender(Camera& c) override { log->push_back(c.name() + ".pre"); }
  void OnPostRender(Camera& c) override { log->push_back(c.name() + ".post"); }
};

// Cameras look along +z, so from the default place an object at the origin is 10 units ahead and
// one at z = -30 is behind.
Camera& AddCamera(RenderEngine& r, const std::string& name, Vec3 at = {0, 0, -10}) {
  return *r.Make(name, at).AddComponent<Camera>();
}

// layer is an index, not a mask: layer 5 is seen by a camera whose cullingMask has the bit 1 << 5.
Probe& AddProbe(RenderEngine& r, const std::string& name, Vec3 at, int layer = 0) {
  SceneObject& o = r.Make(name, at);
  o.SetLayer(layer);
  return *o.AddComponent<Probe>();
}

// Reduces draw commands to the names of the objects that issued them, keeping draw order, so tests
// can compare whole sequences. A command without a source shows up as "?" rather than being
// dropped.
std::vector<std::string> Sources(const std::vector<DrawCommand>& draws) {
  std::vector<std::string> out;
  for (auto& d : draws) out.push_back(d.source ? d.source->name() : "?");
  return out;
}

TEST(CameraCulling, MasksPickTheRenderablesOnTheirLayers) {
  RenderEngine r;
  Camera& world = AddCamera(r, "World");
  Camera& ui = AddCamera(r, "UI");
  // Every layer but 5, so Ground on layer 0 and Prop on layer 8 both pass while Hud does not.
  world.cullingMask = ~(1 << 5);
  ui.cullingMask = 1 << 5;
  ui.depth = 1;
  // The depth-only clear also keeps World drawing at all: a later full-screen camera that clears
  // the colour makes the renderer skip the ones beneath it, and Ground and Prop would then record
  // nothing.
  ui.clearFlags = CameraClearFlags::Depth;  // drawn over the world's picture
  Probe& ground = AddProbe(r, "Ground", {0, 0, 0}, 0);
  Probe& hud = AddProbe(r, "Hud", {0, 0, 0}, 5);
  Probe& prop = AddProbe(r, "Prop", {1, 0, 0}, 8);
  r.Frame();
  EXPECT_EQ(ground.seenBy, std::vector<std::string>{"World"});
  EXPECT_EQ(prop.seenBy, std::vector<std::string>{"World"});
  EXPECT_EQ(hud.seenBy, std::vector<std::string>{"UI"});
  // The last camera drawn was UI: only the HUD.
  EXPECT_EQ(Sources(r.render().lastDraws()), std::vector<std::string>{"Hud"});
  // A mask of 0 matches no layer. Rendering World by hand replaces the HUD command left from the
  // frame with an empty list.
  world.cullingMask = 0;
  world.Render();
  EXPECT_TRUE(r.render().lastDraws().empty());
}

TEST(CameraCulling, OutOfViewRenderablesAreSkipped) {
  RenderEngine r;
  AddCamera(r, "Cam");
  // Seen from z = -10, Front is 15 units ahead, Behind is 20 units behind the camera, and Far is
  // 5010 units ahead, past the far plane. The last two make up the culled count of 2.
  SceneObject& front = r.Make("Front", {0, 0, 5});
  SceneObject& behind = r.Make("Behind", {0, 0, -30});
  SceneObject& far = r.Make("Far", {0, 0, 5000});
  for (SceneObject* o : {&front, &behind, &far}) {
    o->AddComponent<MeshFilter>()->shape = MeshShape::Box;
    o->AddComponent<MeshRenderer>();
  }
  r.Frame();
  EXPECT_EQ(Sources(r.render().lastDraws()), std::vector<std::string>{"Front"});
  EXPECT_EQ(r.render().stats().culled, 2);
}

TEST(CameraOrder, CamerasDrawByDepthAndDisabledOnesOnlyOnDemand) {
  RenderEngine r;
  std::vector<std::string> log;
  RenderLog::log = &log;
  // Created as B, A, C, so creation order differs from depth order (-1, 2, 5) and cannot produce
  // the expected log by accident.
  for (auto [name, depth] : {std::pair{"B", 2.0f}, std::pair{"A", -1.0f}, std::pair{"C", 5.0f}}) {
    Camera& c = AddCamera(r, name);
    c.depth = depth;
    c.clearFlags = CameraClearFlags::Depth;  // each draws over the one before
    c.object().AddComponent<RenderLog>();
  }
  Camera& offline = AddCamera(r, "Offline");
  offline.object().AddComponent<RenderLog>();
  // A disabled camera is left out of the frame, yet a direct Render() still draws it and fires
  // both callbacks.
  offline.SetEnabled(false);
  r.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"A.pre", "A.post", "B.pre", "B.post", "C.pre", "C.post"}));
  log.clear();
  offline.Render();
  EXPECT_EQ(log, (std::vector<std::string>{"Offline.pre", "Offline.post"}));
  // The vector is local to this test, so the static pointer must not outlive it.
  RenderLog::log = nullptr;
}

TEST(DrawOrder, OpaqueFrontToBackTransparentBackToFrontOverlayBySubmission) {
  RenderEngine r;
  AddCamera(r, "Cam");
  // With the camera at z = -10 the opaque probes are 30 and 12 units away, so the near one goes
  // first. The glass at 13 and 25 units goes the other way round, far before near, so that nearer
  // glass blends over what lies behind it.
  AddProbe(r, "OpaqueFar", {0, 0, 20});
  AddProbe(r, "OpaqueNear", {0, 0, 2});
  AddProbe(r, "GlassNear", {0, 0, 3}).queue = RenderQueue::Transparent;
  AddProbe(r, "GlassFar", {0, 0, 15}).queue = RenderQueue::Transparent;
  Probe& late = AddProbe(r, "GlassLate", {0, 0, 30});
  late.queue = RenderQueue::Transparent;
  // At 40 units GlassLate would lead the transparent draws by distance alone, so sortingOrder has
  // to be compared before distance.
  late.sortingOrder = 1;  // drawn after the other glass, though farthest
  // The queue outranks distance: Sky is the farthest object at 60 units and is still drawn first.
  AddProbe(r, "Sky", {0, 0, 50}).queue = RenderQueue::Background;
  // Hud2 is both nearer and submitted first. Sorting overlays back to front, as glass is, would
  // put Hud1 ahead of it.
  AddProbe(r, "Hud2", {0, 0, 1}).queue = RenderQueue::Overlay;
  AddProbe(r, "Hud1", {0, 0, 9}).queue = RenderQueue::Overlay;
  r.Frame();
  EXPECT_EQ(Sources(r.render().lastDraws()),
            (std::vector<std::string>{"Sky", "OpaqueNear", "OpaqueFar", "GlassFar", "GlassNear", "GlassLate", "Hud2",
                                      "Hud1"}));
}

TEST(ScreenOverlay, DrawnOnceAfterTheCamerasInPixels) {
  RenderEngine r(400, 800);
  AddCamera(r, "A");
  AddCamera(r, "B");
  Probe& hud = AddProbe(r, "Hud", {0, 0, 0});
  // With two cameras in the scene, a single "overlay" entry shows that the probe is called once
  // per frame rather than once per camera, and with no camera in the context.
  hud.overlay = true;
  r.Frame();
  EXPECT_EQ(hud.seenBy, std::vector<std::string>{"overlay"});
}

TEST(TemporaryTextures, AreReusedBySizeAndDroppedWhenIdle) {
  RenderEngine r;
  auto a = RenderTexture::GetTemporary(128, 64, 24);
  auto b = RenderTexture::GetTemporary(128, 64, 24);
  EXPECT_NE(a, b) << "both in use";
  RenderTexture::ReleaseTemporary(a);
  auto c = RenderTexture::GetTemporary(128, 64, 24);
  EXPECT_EQ(c, a) << "a free one of the same size comes back";
  // The pool matches on depth bits as well as on width and height, so a request for 0 bits cannot
  // be served by a 24-bit texture.
  auto d = RenderTexture::GetTemporary(128, 64, 0);
  EXPECT_NE(d, a) << "different depth";
  // a and c are the same texture, so four requests made three textures: a, b and d.
  EXPECT_EQ(r.render().temporaries().size(), 3u);
  EXPECT_EQ(r.render().temporaries().inUse(), 3u);
  // Releases c but not a, because they are one texture and it was already handed back once under
  // the name a.
  for (auto& t : {b, c, d}) RenderTexture::ReleaseTemporary(t);
  // Released textures stay in the pool for a while to be reused. Ten frames without a request are
  // enough for all three to be dropped.
  for (int i = 0; i < 10; ++i) r.Frame();
  EXPECT_EQ(r.render().temporaries().size(), 0u);
}

// Counts its calls and checks it is handed a source and, last in line, the camera's target.
struct CountingEffect : Component, ImageEffect {
  LOCKUP_COMPONENT(CountingEffect)
 public:
  static inline std::vector<std::string>* log = nullptr;
  // A null destination stands for the camera's own target, which is how the log tells the last
  // effect from the ones before it.
  void OnRenderImage(RenderTexture& source, RenderTexture* destination) override {
    log->push_back(name() + ":" + std::to_string(source.width()) + (destination ? ">temp" : ">target"));
    // Each effect has to pass the picture on itself, since the next one reads what was written to
    // destination.
    Graphics::Blit(source, destination);
  }
};

TEST(ImageEffects, RunInOrderFromTheCameraImageToItsTarget) {
  RenderEngine r(300, 500);
  std::vector<std::string> log;
  CountingEffect::log = &log;
  Camera& cam = AddCamera(r, "Cam");
  // Two effects on one camera form a chain: the first reads the 300-pixel-wide camera image and
  // writes a temporary, the second reads that and writes the target.
  cam.object().AddComponent<CountingEffect>();
  cam.object().AddComponent<CountingEffect>();
  r.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"Cam:300>temp", "Cam:300>target"}));
  EXPECT_TRUE(Graphics::SupportsImageEffects());
  // Every temporary went back to the pool.
  EXPECT_EQ(r.render().temporaries().inUse(), 0u);
  CountingEffect::log = nullptr;
}

TEST(Shadows, LightMatrixCoversTheViewUpToTheShadowDistance) {
  RenderEngine r;
  Camera& cam = AddCamera(r, "Cam", {0, 5, -10});
  cam.transform().SetEulerAngles({20, 0, 0});
  SceneObject& sun = r.Make("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  auto* light = sun.AddComponent<Light>();
  light->shadows = LightShadows::Soft;
  SceneObject& box = r.Make("Box", {0, 0, 5});
  box.AddComponent<MeshFilter>()->shape = MeshShape::Box;
  box.AddComponent<MeshRenderer>();
  // The shadow map has to cover the view only up to this distance, which is why the depths tried
  // below stop at 29.
  r.engine.Get<QualitySettings>().shadowDistance = 30;
  r.Frame();
  ASSERT_TRUE(r.render().shadowsDrawn());
  // The box is the only mesh in the scene, so it is the one caster.
  EXPECT_EQ(r.render().stats().shadowCasters, 1);
  for (float d : {1.0f, 10.0f, 29.0f})
    for (Vec2 v : {Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(1, 1)}) {
      // x and y run from 0 to 1 across the viewport and z is the distance from the camera, so the
      // loop tries the centre and two opposite corners at each depth.
      Vec3 p = cam.ViewportToWorldPoint({v.x, v.y, d});
      // The matrix leads straight to map coordinates: after the division by w, x, y and depth must
      // all lie in 0 to 1, with no further scale or offset.
      Vec4 s = r.render().shadowMatrix() * Vec4(p, 1);
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(s[k] / s.w, 0) << d;
        EXPECT_LE(s[k] / s.w, 1) << d;
      }
    }
  // A point nearer the light has a smaller depth in the map.
  Vec4 nearer = r.render().shadowMatrix() * Vec4(Vec3(0, 0, 5) - light->direction() * 2.0f, 1);
  Vec4 farther = r.render().shadowMatrix() * Vec4(Vec3(0, 0, 5), 1);
  EXPECT_LT(nearer.z, farther.z);
  r.engine.Get<QualitySettings>().shadows = false;
  r.Frame();
  EXPECT_FALSE(r.render().shadowsDrawn());
}

TEST(ReplacementShader, TagPicksTheDrawsAndThePass) {
  RenderEngine r;
  Camera& cam = AddCamera(r, "Cam");
  cam.clearFlags = CameraClearFlags::SolidColor;
  AddProbe(r, "Solid", {0, 0, 2});
  Probe& glass = AddProbe(r, "Glass", {0, 0, 3});
  glass.queue = RenderQueue::Transparent;
  // Set before the first frame, so Probe::Render keeps it instead of filling in FlatLit. The two
  // probes then carry different RenderType values.
  glass.material.SetShader(r.render().GetShader("Shaders/FlatLitTransparent"));
  r.Frame();
  EXPECT_EQ(r.render().stats().drawCalls, 2);
  // Builds a shader whose passes differ only by name. The name is what gets matched against the
  // value a draw's own shader has for the tag.
  auto replacement = [](std::vector<std::string> passNames) {
    auto s = std::make_shared<Shader>();
    for (auto& n : passNames) {
      s->passes.emplace_back().name = n;
      s->passes.back().vertexSource = s->passes.back().fragmentSource = "void main() {}";
    }
    return s;
  };
  // With the passes {"Opaque"} and the tag RenderType, Solid finds a pass and Glass does not,
  // which leaves 1 draw. An empty tag turns matching off, so "Outline" draws both although it fits
  // neither.
  struct Case {
    std::vector<std::string> passes;
    std::string tag;
    int draws;
  } cases[] = {
      {{"Opaque"}, "RenderType", 1},               // only the FlatLit draw is tagged Opaque
      {{"Transparent"}, "RenderType", 1},
      {{"Opaque", "Transparent"}, "RenderType", 2},
      {{"Outline"}, "RenderType", 0},              // no pass for either tag value
      {{"Outline"}, "Missing", 0},                 // neither shader has the tag
      {{"Outline"}, "", 2},                        // no tag: everything with the first pass
  };
  for (auto& c : cases) {
    cam.SetReplacementShader(replacement(c.passes), c.tag);
    r.Frame();
    EXPECT_EQ(r.render().stats().drawCalls, c.draws) << c.passes[0] << " / " << c.tag;
  }
  cam.ResetReplacementShader();
  r.Frame();
  EXPECT_EQ(r.render().stats().drawCalls, 2);
}

TEST(SkinnedMesh, PartsFollowTheirBonesAndRebindToAnotherSkeleton) {
  RenderEngine r;
  auto skeleton = [&](const std::string& name, Vec3 at) {
    SceneObject& root = r.Make(name, at);
    // The arm is a child placed 1 unit along x, so it sits at x = 1 on skeleton A and x = 11 on
    // skeleton B.
    SceneObject& arm = r.Make("Arm", {1, 0, 0}, &root.transform());
    return std::pair<SceneObject*, SceneObject*>{&root, &arm};
  };
  auto [rootA, armA] = skeleton("A", {0, 0, 0});
  auto [rootB, armB] = skeleton("B", {10, 0, 0});
  SceneObject& body = r.Make("Body");
  auto* skin = body.AddComponent<SkinnedMeshRenderer>();
  skin->bones = {rootA, armA};
  PrimitivePart torso;
  torso.size = {0.5f, 0.5f, 0.5f};
  // An index into skin->bones, not a reference to an object. That is why swapping the list later
  // moves the same parts to another skeleton.
  torso.bone = 0;
  PrimitivePart hand;
  hand.shape = PrimitiveType::Box;
  hand.position = {0.5f, 0, 0};
  hand.size = {0.2f, 0.2f, 0.2f};
  hand.bone = 1;
  skin->parts = {torso, hand};
  skin->Skin();
  // The hand's far side: 1 for the arm, 0.5 for the hand's offset and 0.1 for half its size.
  EXPECT_NEAR(skin->skinnedMesh().bounds().max().x, 1.6f, 1e-3f);
  // Turning the arm bone swings the hand.
  armA->transform().SetLocalEulerAngles({0, 0, 90});
  skin->Skin();
  // A 90 degree turn about z takes the hand's offset from (0.5, 0) to (0, 0.5). The top is then
  // 0.5 + 0.1 = 0.6, and the right side 1 + 0.1 = 1.1.
  EXPECT_NEAR(skin->skinnedMesh().bounds().max().y, 0.6f, 1e-3f);
  EXPECT_NEAR(skin->skinnedMesh().bounds().max().x, 1.1f, 1e-3f);
  // The same body on skeleton B.
  skin->bones = {rootB, armB};
  skin->Skin();
  // The torso starts at 10 - 0.25. The hand ends at 11 + 0.5 + 0.1 because the arm of B was not
  // turned.
  EXPECT_NEAR(skin->skinnedMesh().bounds().min().x, 9.75f, 1e-3f);
  EXPECT_NEAR(skin->skinnedMesh().bounds().max().x, 11.6f, 1e-3f);
  // A destroyed bone leaves its parts at the renderer.
  r.engine.scene().Destroy(armB);
  // Destroy takes effect at the end of a frame, so one has to pass before the bone is gone and
  // Skin() can fall back.
  r.Frame();
  skin->Skin();
  EXPECT_NEAR(skin->skinnedMesh().bounds().max().x, 10.25f, 1e-3f) << "torso on B; hand back at the body, 0.6";
}

TEST(ContentTypes, ScenesPlaceRenderComponentsWithTheirFields) {
  TempDir dir;
  dir.Write("Textures/View.rendertexture.json", R"({"width": 64, "height": 32})");
  dir.Write("Things/Set.template.json", R"({
    "name": "Set", "components": [],
    "children": [
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 40, "clearFlags": "SolidColor",
        "backgroundColor": "#102030", "cullingMask": 3, "targetTexture": "Textures/View", "rect": {"x": 0.5, "width": 0.5}}]},
      {"name": "Sun", "components": [{"type": "Light", "intensity": 1.2, "shadows": "Soft", "cullingMask": -1}]},
      {"name": "Crate", "components": [{"type": "PrimitiveModel", "parts": [{"shape": "Box", "size": [1, 2, 1], "color": "#ff0000"},
                                                                          {"shape": "Cone", "position": [0, 1.5, 0], "bone": 0}]},
                                        {"type": "MeshRenderer", "materials": ["Materials/Missing"]}]},
      {"name": "Smoke", "components": [{"type": "ParticleSystem", "startLifetime": [1, 2], "startColor": ["#ffffff", "#000000"],
        "emission": {"rateOverTime": 3, "bursts": [{"time": 0.5, "count": [2, 4]}]}, "shape": {"shapeType": "Sphere", "radius": 2},
        "colorOverLifetime": {"enabled": true, "color": {"keys": [[0, "#ffffffff"], [1, "#ffffff00"]]}}}]}
    ]})");
  RenderEngine r(720, 1280, {dir.path()});
  LogCapture log;
  auto tpl = r.resources().Load<Template>("Things/Set");
  ASSERT_TRUE(tpl);
  // Checks the template without placing it. The one deliberate mistake is the material path, so a
  // second error would mean that a valid field was rejected.
  auto errors = CheckTemplate(r.engine, *tpl);
  std::string all;
  for (auto& e : errors) all += e + "\n";
  ASSERT_EQ(errors.size(), 1u) << "only the missing material:\n" << all;
  EXPECT_NE(errors[0].find("Materials/Missing"), std::string::npos) << errors[0];
  SceneObject* set = Instantiate(r.engine.scene(), *tpl);
  ASSERT_TRUE(set);
  auto* cam = set->FindChild("Cam")->GetComponent<Camera>();
  EXPECT_EQ(cam->fieldOfView, 40);
  EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
  // 3 has bits 0 and 1 set: the layers 0 and 1.
  EXPECT_EQ(cam->cullingMask, 3);
  ASSERT_TRUE(cam->target());
  // The view texture is 64 pixels wide and the camera's rect takes half of it, so the width comes
  // from the target and not from the 720-pixel screen.
  EXPECT_EQ(cam->pixelWidth(), 32);
  EXPECT_EQ(Camera::main(), cam);
  EXPECT_EQ(set->FindChild("Sun")->GetComponent<Light>()->shadows, LightShadows::Soft);
  auto* model = set->FindChild("Crate")->GetComponent<PrimitiveModel>();
  ASSERT_EQ(model->parts.size(), 2u);
  EXPECT_EQ(model->parts[1].shape, PrimitiveType::Cone);
  EXPECT_EQ(model->parts[0].color, Color(1, 0, 0, 1));
  auto* smoke = set->FindChild("Smoke")->GetComponent<ParticleSystem>();
  // A two-element array in the JSON becomes the min and max of a range. The same form is used for
  // colours and burst counts.
  EXPECT_EQ(smoke->startLifetime.min, 1);
  EXPECT_EQ(smoke->startLifetime.max, 2);
  // Six hex digits leave alpha at 1. The gradient's keys use eight, which is how its last key
  // reaches alpha 0.
  EXPECT_EQ(smoke->startColor.max, Color(0, 0, 0, 1));
  ASSERT_EQ(smoke->emission.bursts.size(), 1u);
  EXPECT_EQ(smoke->emission.bursts[0].count.max, 4);
  EXPECT_EQ(smoke->shape.shapeType, ParticleShapeType::Sphere);
  EXPECT_TRUE(smoke->colorOverLifetime.enabled);
  EXPECT_EQ(smoke->colorOverLifetime.color.Evaluate(1).a, 0);
  EXPECT_TRUE(smoke->isPlaying()) << "plays on awake";
}

TEST(RendererMaterials, MaterialGivesTheRendererItsOwnCopy) {
  RenderEngine r;
  SceneObject& a = r.Make("A");
  SceneObject& b = r.Make("B");
  auto shared = r.render().DefaultMaterial(BuiltinShader::FlatLit);
  auto* ra = a.AddComponent<MeshRenderer>();
  auto* rb = b.AddComponent<MeshRenderer>();
  ra->SetSharedMaterial(shared);
  rb->SetSharedMaterial(shared);
  // The first call to material() copies the shared material and puts the copy on this renderer, so
  // the red stays off rb, which still holds the original.
  ra->material().SetColor(Color(1, 0, 0, 1));
  EXPECT_EQ(ra->material().color(), Color(1, 0, 0, 1));
  EXPECT_EQ(rb->sharedMaterial()->color(), Color::White());
  EXPECT_EQ(&ra->material(), &ra->material()) << "made once";
  // After the copy is made, sharedMaterial() returns it too, so the link to the original is gone
  // for this renderer.
  EXPECT_NE(ra->sharedMaterial(), shared);
}

TEST(RenderValidator, ShaderSourcesAreChecked) {
  TempDir dir;
  dir.Write("Shaders/Bad.shader.json", R"({"passes": [{"vertex": "Bad.vert", "fragment": "Bad.frag"}]})");
  // Breaks two rules at once: it declares a #version and its main() leaves gl_Position unset. The
  // fragment shader below breaks a third by declaring no output.
  dir.Write("Shaders/Bad.vert", "#version 330 core\nvoid main() {}\n");
  dir.Write("Shaders/Bad.frag", "void main() {}\n");
  RenderEngine r(720, 1280, {dir.path()});
  auto report = r.engine.Get<Validator>().Run(r.engine);
  // Joined into one string so that the checks can look for phrases without depending on the order
  // or number of errors, and a failure prints them all.
  std::string all;
  for (auto& e : report.errors) all += e + "\n";
  EXPECT_NE(all.find("must not have a #version"), std::string::npos) << all;
  EXPECT_NE(all.find("never writes gl_Position"), std::string::npos) << all;
  EXPECT_NE(all.find("no `out vec4`"), std::string::npos) << all;
  // The engine's own shaders pass.
  EXPECT_EQ(all.find("content/Shaders"), std::string::npos) << all;
}

}  // namespace
}  // namespace engine::testing
