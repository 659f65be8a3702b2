// What the renderer leaves undone: skinning on the CPU, cameras nobody looks at, and every
// drawing step in runs that draw nothing; and how it knows its renderables.
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "fixture.h"

namespace engine::testing {
namespace {

// Queues one box and counts the calls.
struct Counter : Component, Renderable {
  LOCKUP_COMPONENT(Counter)
 public:
  // Counts calls from cameras and adds up over frames, unlike stats(), whose numbers are for a
  // single frame.
  int renders = 0;
  Mesh mesh = Mesh::Box();
  Material material;
  std::shared_ptr<Texture> samples;  // a texture the draw reads, when set
  void Render(RenderContext& ctx) override {
    ++renders;
    if (!material.shader()) material.SetShader(engine().Get<RenderSystem>().GetShader(BuiltinShader::FlatLit));
    // Done inside Render, so a texture assigned between frames counts as shown only once this
    // object is actually drawn with it.
    if (samples) material.SetTexture("_MainTex", samples);
    ctx.DrawMesh(mesh, material, transform().localToWorld());
  }
};

// A two-bone arm with a box on each bone, the way character bodies are made.
struct Arm {
  // Borrowed pointers: Arm frees nothing and is just a handle for the tests.
  SceneObject* root;
  SceneObject* elbow;
  SkinnedMeshRenderer* skin;
};

// The elbow hangs 1 below the shoulder and the parts are placed relative to their bones. With the
// shoulder at y = 2 and no rotation, the upper box is centred at 1.5 and the lower capsule at 2 -
// 1 - 0.6 = 0.4.
Arm MakeArm(RenderEngine& r, Vec3 at) {
  SceneObject& root = r.Make("Shoulder", at);
  SceneObject& elbow = r.Make("Elbow", {0, -1, 0}, &root.transform());
  SceneObject& body = r.Make("Body");
  auto* skin = body.AddComponent<SkinnedMeshRenderer>();
  skin->bones = {&root, &elbow};
  PrimitivePart upper;
  upper.position = {0, -0.5f, 0};
  upper.size = {0.3f, 1, 0.3f};
  upper.bone = 0;
  PrimitivePart lower;
  lower.shape = PrimitiveType::Capsule;
  lower.position = {0, -0.6f, 0.1f};
  lower.size = {0.25f, 0.6f, 0.25f};
  lower.bone = 1;
  PrimitivePart hand;  // a bone the list lacks: stays with the body
  hand.position = {2, 0, 0};
  hand.size = {0.2f, 0.2f, 0.2f};
  // The list has two entries, so index 7 is out of range. The part is tied to the body's own
  // transform instead, which takes a third matrix.
  hand.bone = 7;
  skin->parts = {upper, lower, hand};
  return {&root, &elbow, skin};
}

// move is added to the shoulder's starting place. The "scaled" pose carries no scale here: the
// first skinning test recognises it by name and scales the elbow, while the bounds test uses only
// its angles and move.
const struct Pose {
  const char* name;
  Vec3 shoulder, elbow;  // Euler degrees
  Vec3 move;             // the whole arm
} kPoses[] = {{"rest", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
              {"raised", {0, 0, 150}, {-90, 0, 0}, {0, 0, 0}},
              {"twisted", {35, 80, -20}, {0, 45, 120}, {3, -2, 1}},
              {"scaled", {10, 0, 0}, {0, 0, 60}, {-4, 0, 0}}};

TEST(GpuSkinning, BoneMatricesOnTheBindMeshGiveTheCpuSkinnedMesh) {
  RenderEngine r;
  Arm arm = MakeArm(r, {0, 2, 0});
  for (const Pose& p : kPoses) {
    SCOPED_TRACE(p.name);
    arm.root->transform().SetLocalEulerAngles(p.shoulder);
    arm.root->transform().SetPosition(Vec3(0, 2, 0) + p.move);
    arm.elbow->transform().SetLocalEulerAngles(p.elbow);
    // Written in every pass, so a scale cannot carry over into another pose. The scale is uneven
    // on purpose, as only such a scale tells a correct normal transform from a plain rotation.
    arm.elbow->transform().SetLocalScale(std::string(p.name) == "scaled" ? Vec3(1.5f, 0.5f, 1) : Vec3(1));
    arm.skin->Skin();
    const Mesh& cpu = arm.skin->skinnedMesh();
    const Mesh& bind = arm.skin->bindMesh();
    const std::vector<Mat4>& bones = arm.skin->BoneMatrices();
    // These checks come first because the loop pairs vertex i of one mesh with vertex i of the
    // other. That needs equal counts and the same triangle order.
    ASSERT_EQ(bind.positions.size(), cpu.positions.size());
    ASSERT_EQ(bind.boneIndices.size(), bind.positions.size());
    ASSERT_EQ(bind.indices, cpu.indices);
    for (size_t i = 0; i < bind.positions.size(); ++i) {
      // at() throws on a bone index past the matrices, so a bad index fails the test instead of
      // reading stray memory.
      const Mat4& m = bones.at(size_t(bind.boneIndices[i]));
      Vec3 placed = Vec3(m * Vec4(bind.positions[i], 1));
      ASSERT_LT(glm::length(placed - cpu.positions[i]), 1e-4f) << "vertex " << i;
      // Normals need the inverse transpose: under the scale (1.5, 0.5, 1) the plain matrix would
      // tilt them off the surface. Normalizing removes the change in length that the scale brings.
      Vec3 n = glm::normalize(glm::transpose(glm::inverse(glm::mat3(m))) * bind.normals[i]);
      ASSERT_LT(glm::length(n - cpu.normals[i]), 1e-4f) << "normal " << i;
    }
  }
}

TEST(GpuSkinning, BoundsFromTheBonesEncloseTheSkinnedMesh) {
  RenderEngine r;
  Arm arm = MakeArm(r, {0, 2, 0});
  for (const Pose& p : kPoses) {
    SCOPED_TRACE(p.name);
    arm.root->transform().SetLocalEulerAngles(p.shoulder);
    arm.root->transform().SetPosition(Vec3(0, 2, 0) + p.move);
    arm.elbow->transform().SetLocalEulerAngles(p.elbow);
    Bounds b;
    // Asked for before Skin(), so the box has to come from the bones in their new pose and not
    // from vertices skinned for it.
    ASSERT_TRUE(arm.skin->GetWorldBounds(b));
    arm.skin->Skin();
    const Bounds& exact = arm.skin->skinnedMesh().bounds();
    for (int k = 0; k < 3; ++k) {
      // The box may be larger than the mesh but not smaller. The 1e-4 only absorbs rounding.
      EXPECT_LE(b.min()[k], exact.min()[k] + 1e-4f);
      EXPECT_GE(b.max()[k], exact.max()[k] - 1e-4f);
    }
    // Boxes per bone stay close: never more than twice the exact box's size.
    EXPECT_LT(glm::length(b.size()), 2 * glm::length(exact.size()));
  }
}

TEST(GpuSkinning, DrawsTheBindMeshWithItsBonesAndCullsByTheBones) {
  RenderEngine r;
  Camera& cam = *r.Make("Cam", {0, 1, -10}).AddComponent<Camera>();
  cam.farClipPlane = 100;
  Arm arm = MakeArm(r, {0, 2, 0});
  r.Frame();
  // Three parts on different bones still make one draw, because they share one bind mesh.
  ASSERT_EQ(r.render().lastDraws().size(), 1u);
  const DrawCommand& draw = r.render().lastDraws()[0];
  EXPECT_EQ(draw.mesh, &arm.skin->bindMesh()) << "the static bind mesh, not vertices skinned on the CPU";
  // Two listed bones plus the body's transform for the hand, whose bone index is not in the list.
  EXPECT_EQ(draw.settings.boneCount, 3);
  // Compares addresses: the command points at the renderer's own matrices rather than at a copy,
  // so they must stay in place until the draw has been issued.
  EXPECT_EQ(draw.settings.bones, arm.skin->BoneMatrices().data());
  EXPECT_TRUE(arm.skin->skinnedMesh().empty()) << "nothing skinned on the CPU";
  const uint64_t version = arm.skin->bindMesh().version();
  // The arm (and the body its boneless hand stays with) moves out of sight: culled by its
  // bones' boxes, the bind mesh untouched.
  arm.root->transform().SetPosition({0, 2, -200});
  // The hand follows the body and not the arm. Were the body left at the origin, the hand would
  // keep the renderer in view and nothing would be culled.
  arm.skin->transform().SetPosition({0, 0, -200});
  r.Frame();
  EXPECT_TRUE(r.render().lastDraws().empty());
  EXPECT_EQ(r.render().stats().culled, 1);
  EXPECT_EQ(arm.skin->bindMesh().version(), version);
  EXPECT_TRUE(arm.skin->skinnedMesh().empty());
}

TEST(GpuSkinning, AShaderThatCannotSkinGetsVerticesSkinnedOnTheCpu) {
  RenderEngine r;
  r.Make("Cam", {0, 1, -10}).AddComponent<Camera>();
  Arm arm = MakeArm(r, {0, 2, 0});
  auto unlit = std::make_shared<Material>(r.render().GetShader("Shaders/Particle"));
  ASSERT_TRUE(unlit->shader());
  // States what the test rests on: if this shader's first pass could skin, the draw would take the
  // bind mesh and the checks below would be about the wrong path.
  ASSERT_FALSE(unlit->shader()->passes[0].skinnable);
  arm.skin->materials = {Asset<Material>{"(set)", unlit}};
  r.Frame();
  ASSERT_EQ(r.render().lastDraws().size(), 1u);
  const DrawCommand& draw = r.render().lastDraws()[0];
  // The fallback hands over the vertices already posed, so the command carries no bones. Sending
  // both would apply the pose twice.
  EXPECT_EQ(draw.mesh, &arm.skin->skinnedMesh());
  EXPECT_EQ(draw.settings.bones, nullptr);
  EXPECT_FALSE(arm.skin->skinnedMesh().empty());
}

TEST(Renderables, KnownFromCreationToDestruction) {
  RenderEngine r;
  r.Make("Cam", {0, 0, -10}).AddComponent<Camera>();
  r.Frame();
  SceneObject& a = r.Make("A", {0, 0, 5});
  auto* counter = a.AddComponent<Counter>();
  r.Frame();
  EXPECT_EQ(counter->renders, 1) << "made after the first frame, drawn in the next";
  a.SetActive(false);
  r.Frame();
  EXPECT_EQ(counter->renders, 1) << "an inactive object is not drawn";
  // Active again before it is destroyed, so its removal is what empties the list of draws and not
  // the earlier deactivation.
  a.SetActive(true);
  r.engine.scene().Destroy(&a);
  r.Frame();  // drawn once more: destruction waits for the end of the frame
  r.Frame();
  EXPECT_TRUE(r.render().lastDraws().empty());
  EXPECT_EQ(Listed<Renderable>::Live(), 0u) << "the destroyed renderable left the list";
}

TEST(RenderTextureCameras, DrawOnlyWhileSomethingShowsTheirTexture) {
  RenderEngine r;
  Camera& screen = *r.Make("Screen", {0, 0, -10}).AddComponent<Camera>();
  // Mask 1 is layer 0, where the board is, and the preview's mask 2 is layer 1, where the subject
  // is. model->renders therefore counts the preview's draws alone.
  screen.cullingMask = 1;
  Camera& preview = *r.Make("Preview", {100, 0, -10}).AddComponent<Camera>();
  preview.cullingMask = 2;
  // The preview comes before the screen camera, so its texture is ready when the board samples it.
  // It also means that the preview's turn comes before the board is drawn, and a new showing
  // counts from the next frame.
  preview.depth = -1;
  auto texture = std::make_shared<RenderTexture>(64, 64, 16);
  preview.SetTargetTexture(texture);
  SceneObject& subject = r.Make("Subject", {100, 0, 0});
  subject.SetLayer(1);
  auto* model = subject.AddComponent<Counter>();
  SceneObject& board = r.Make("Board", {0, 0, 5});
  auto* shown = board.AddComponent<Counter>();
  r.Frame();
  EXPECT_EQ(model->renders, 0) << "nothing on screen shows the preview";
  EXPECT_EQ(r.render().stats().idleCameras, 1);
  EXPECT_EQ(r.render().stats().cameras, 1);
  shown->samples = texture;  // the board now shows the preview's picture
  r.Frame();                 // drawn with it: from now on the preview is seen
  r.Frame();
  // Two frames but one draw: in the first the board was not yet known to show the texture, in the
  // second it was.
  EXPECT_EQ(model->renders, 1);
  EXPECT_EQ(r.render().stats().idleCameras, 0);
  EXPECT_EQ(r.render().stats().cameras, 2);
  board.SetActive(false);  // hidden: one more frame on last frame's showing, then idle
  r.Frame();
  r.Frame();
  r.Frame();
  // The first of the three frames still draws the preview, going from 1 to 2, because the board
  // was visible in the frame before. The other two leave it idle.
  EXPECT_EQ(model->renders, 2);
  EXPECT_EQ(r.render().stats().idleCameras, 1);
  preview.Render();  // asking still draws it
  EXPECT_EQ(model->renders, 3);
}

// A screen camera under a later one: drawn only when something of its picture can show.
TEST(CoveredCameras, ACameraPaintedOverByALaterOneIsNotDrawn) {
  // Later hides Under only if it is enabled, draws to the screen, fills the whole of it and clears
  // the colour. Each false row breaks one of these: the rect {0, 0, 0.5, 1}, for example, leaves
  // half of Under's picture showing.
  struct Case {
    const char* name;
    CameraClearFlags laterClears;
    ViewportRect laterRect;
    bool laterIntoTexture;
    bool laterEnabled;
    bool hidden;
  } cases[] = {
      {"a later solid-colour clear", CameraClearFlags::SolidColor, {}, false, true, true},
      {"a later sky", CameraClearFlags::Skybox, {}, false, true, true},
      {"a later depth-only clear", CameraClearFlags::Depth, {}, false, true, false},
      {"a later camera that clears nothing", CameraClearFlags::Nothing, {}, false, true, false},
      {"a later camera on half the screen", CameraClearFlags::SolidColor, {0, 0, 0.5f, 1}, false, true, false},
      {"a later camera into a texture", CameraClearFlags::SolidColor, {}, true, true, false},
      {"a later camera switched off", CameraClearFlags::SolidColor, {}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, so that neither cameras nor shown textures carry over from the
    // one before.
    RenderEngine r;
    Camera& under = *r.Make("Under", {0, 0, -10}).AddComponent<Camera>();
    under.cullingMask = 1;
    // Draws Under first. In the texture case it has then shown the texture before Later's turn, so
    // Later is not idle even in the first frame and reaches 2 draws.
    under.depth = -1;
    Camera& later = *r.Make("Later", {100, 0, -10}).AddComponent<Camera>();
    later.cullingMask = 2;
    later.clearFlags = c.laterClears;
    later.rect = c.laterRect;
    later.SetEnabled(c.laterEnabled);
    auto texture = std::make_shared<RenderTexture>(64, 64, 16);
    if (c.laterIntoTexture) later.SetTargetTexture(texture);
    SceneObject& a = r.Make("A", {0, 0, 0});
    auto* underDraws = a.AddComponent<Counter>();
    SceneObject& b = r.Make("B", {100, 0, 0});
    b.SetLayer(1);
    auto* laterDraws = b.AddComponent<Counter>();
    if (c.laterIntoTexture) underDraws->samples = texture;  // the screen shows the texture
    r.Frame();
    r.Frame();
    // The counters add up over both frames, giving 0 or 2, while hiddenCameras covers the last
    // frame alone and so is 1 at most.
    EXPECT_EQ(underDraws->renders, c.hidden ? 0 : 2);
    EXPECT_EQ(r.render().stats().hiddenCameras, c.hidden ? 1 : 0);
    EXPECT_EQ(laterDraws->renders, c.laterEnabled ? 2 : 0);
  }
}

TEST(CoveredCameras, TheScreenCoveredForAFrameHidesTheCamerasBeforeTheCoveringOne) {
  RenderEngine r;
  Camera& world = *r.Make("World", {0, 0, -10}).AddComponent<Camera>();
  world.cullingMask = 1;
  Camera& front = *r.Make("Front", {100, 0, -10}).AddComponent<Camera>();
  front.cullingMask = 2;
  // A depth-only clear does not hide World by itself, so a hidden World in the first frame can
  // only come from CoverScreen.
  front.clearFlags = CameraClearFlags::Depth;
  front.depth = 10;
  auto* worldDraws = r.Make("A", {0, 0, 0}).AddComponent<Counter>();
  SceneObject& b = r.Make("B", {100, 0, 0});
  b.SetLayer(1);
  auto* frontDraws = b.AddComponent<Counter>();
  // Covering is for the frame it is said in: the scheduler's render phase calls it before the
  // cameras, as the interface does.
  Subscription cover = r.engine.scheduler().On(Phase::Render, [&] { r.render().CoverScreen(&front); }, -100);
  r.Frame();
  EXPECT_EQ(worldDraws->renders, 0);
  EXPECT_EQ(frontDraws->renders, 1) << "the covering camera itself draws";
  EXPECT_EQ(r.render().stats().hiddenCameras, 1);
  // Ends the subscription, so the next frame runs without the callback and nothing covers the
  // screen in it.
  cover.Dispose();
  r.render().CoverScreen(nullptr);  // said between frames: holds for no frame drawn later
  r.Frame();
  // One draw in total: the first frame hid World and this one drew it.
  EXPECT_EQ(worldDraws->renders, 1);
}

TEST(NoDrawing, FramesDrawNothingButParticlesAndTrailsMoveOn) {
  RenderEngine r;
  r.render().SetDrawing(false);
  r.Make("Cam", {0, 0, -10}).AddComponent<Camera>();
  r.Make("Sun").AddComponent<Light>();
  // Placed in the camera's view, so the zero below comes from drawing being off and not from
  // culling.
  auto* counter = r.Make("A", {0, 0, 5}).AddComponent<Counter>();
  Arm arm = MakeArm(r, {0, 0, 5});
  auto* smoke = r.Make("Smoke", {0, 0, 5}).AddComponent<ParticleSystem>();
  smoke->emission.rateOverTime = 50;
  // Enough game time for a rate of 50 a second to emit particles, so a count of zero would mean
  // that the simulation had stopped along with the drawing.
  for (int i = 0; i < 30; ++i) r.Frame();
  EXPECT_EQ(counter->renders, 0);
  EXPECT_EQ(r.render().stats().cameras, 0);
  EXPECT_EQ(r.render().stats().drawCalls, 0);
  EXPECT_TRUE(r.render().lastDraws().empty());
  EXPECT_TRUE(arm.skin->skinnedMesh().empty()) << "no skinning";
  EXPECT_TRUE(smoke->isPlaying());
  EXPECT_GT(smoke->particleCount(), 0) << "game time still moves the particles";
  Camera::main();  // cameras still answer questions
  // Drawing resumes with the next frame and nothing is made up for: the counter reads 1, not 31.
  r.render().SetDrawing(true);
  r.Frame();
  EXPECT_EQ(counter->renders, 1);
}

}  // namespace
}  // namespace engine::testing
