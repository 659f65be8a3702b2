// Vision fans: the mesh, the depth camera's set-up and what a headless run does.
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/camera.h"
#include "engine/render/field_of_vision.h"
#include "engine/render/material.h"
#include "fixture.h"

namespace engine::testing {
namespace {

// Checks vision fans at two levels: the mesh that FanMesh::Build makes from an angle and a radius,
// and the FieldOfVisionRenderer that draws it with the help of a depth camera of its own. The
// renderer tests share Cone, a small headless scene, and must run one frame before they look at
// the material, mesh or depth camera, because those come with the component's start. BearingOf
// measures degrees from +z towards +x, so a positive bearing is right of forward, and the mesh
// tests use it to place rim vertices.
float BearingOf(const Vec3& p) { return std::atan2(p.x, p.z) * math::kRad2Deg; }

// The cell count is the angle divided by 18, rounded up: 19 degrees needs two cells of 9.5 each,
// and 90 needs five of 18. The angle is held just under a half turn, so 200 builds the same ten
// cells as 179.999.
TEST(FanMesh, TrianglesPerEighteenDegreesCentredOnForward) {
  struct Case {
    float angle;
    int triangles;
    float builtAngle;
  } cases[] = {{0, 0, 0}, {18, 1, 18}, {19, 2, 19}, {90, 5, 90}, {179.999f, 10, 179.999f}, {200, 10, 179.999f}};
  for (const Case& c : cases) {
    Mesh mesh;
    // Starts at a count no fan can have, so the zero-angle case passes only if Build writes the 0
    // itself.
    int cells = -1;
    const Color red{1, 0, 0, 1};
    FanMesh::Build(mesh, c.angle, 4, &red, cells);
    SCOPED_TRACE(c.angle);
    EXPECT_EQ(cells, c.triangles);
    EXPECT_EQ(FanMesh::CellCount(c.angle), c.triangles);
    ASSERT_EQ(mesh.indices.size(), size_t(3 * c.triangles));
    // One centre plus two rim vertices per triangle: neighbouring cells don't share their rim
    // vertices. Five cells give 11 positions and 15 indices, and a zero angle leaves just the
    // centre.
    ASSERT_EQ(mesh.positions.size(), size_t(2 * c.triangles + 1));
    EXPECT_EQ(mesh.positions[0], Vec3(0));
    EXPECT_EQ(mesh.uvs[0], Vec2(0.5f));
    EXPECT_EQ(mesh.colors.size(), mesh.positions.size());
    // Without triangles there is no rim, and positions[1] below would be out of range.
    if (c.triangles == 0) continue;
    // Rim from the right edge to the left edge, symmetric about +z, all at the radius.
    EXPECT_NEAR(BearingOf(mesh.positions[1]), c.builtAngle / 2, 1e-3);
    EXPECT_NEAR(BearingOf(mesh.positions.back()), -c.builtAngle / 2, 1e-3);
    for (size_t i = 1; i < mesh.positions.size(); ++i) {
      EXPECT_NEAR(glm::length(mesh.positions[i]), 4, 1e-4);
      EXPECT_EQ(mesh.positions[i].y, 0);
    }
    for (int j = 0; j < c.triangles; ++j) {
      // Corner 0 of a triangle is the centre at the origin, so the two rim corners are also its
      // edge vectors. The rim is stored from right to left, yet the second corner must have the
      // smaller bearing for the cross product to point up.
      const Vec3 a = mesh.positions[mesh.indices[size_t(3 * j + 1)]], b = mesh.positions[mesh.indices[size_t(3 * j + 2)]];
      EXPECT_NEAR(BearingOf(b) - BearingOf(a), c.builtAngle / float(c.triangles), 1e-3) << "equal cells";
      EXPECT_EQ(mesh.indices[size_t(3 * j)], 0u);
      // Clockwise seen from above: the face's normal points up.
      EXPECT_GT(glm::cross(a, b).y, 0) << "triangle " << j;
    }
  }
}

TEST(FanMesh, SameCellCountReusesTheIndicesAndColourlessFansHaveNone) {
  Mesh mesh;
  // The same variable goes into all three builds, so each call finds the count left by the one
  // before.
  int cells = 0;
  FanMesh::Build(mesh, 36, 2, nullptr, cells);
  EXPECT_EQ(cells, 2);
  EXPECT_TRUE(mesh.colors.empty());
  // An unchanged data pointer shows that the second build kept the index storage. 35 degrees still
  // rounds up to two cells, while the new radius must reach the positions.
  const auto* indices = mesh.indices.data();
  FanMesh::Build(mesh, 35, 3, nullptr, cells);
  EXPECT_EQ(mesh.indices.data(), indices);
  EXPECT_NEAR(glm::length(mesh.positions[1]), 3, 1e-5);
  FanMesh::Build(mesh, 0, 3, nullptr, cells);
  EXPECT_TRUE(mesh.empty());
}

// The eye at (0, 5, -5), pitched down 45 degrees, looks straight at the origin, where the fan
// stands. The settings are written to the fields before any frame has run, so the component starts
// with them. The pointers refer to components in r's scene and are good only as long as the Cone
// lives.
struct Cone {
  explicit Cone(FieldOfVisionRenderer::BlendMode mode = FieldOfVisionRenderer::BlendMode::Alpha) {
    SceneObject& eye = r.Make("Eye", {0, 5, -5});
    cam = eye.AddComponent<Camera>();
    eye.transform().SetLocalEulerAngles({45, 0, 0});
    SceneObject& o = r.Make("Cone");
    fov = o.AddComponent<FieldOfVisionRenderer>();
    fov->m_Angle = 60;
    fov->m_Radius = 8;
    fov->m_CullingMask = 1 << 12;
    fov->m_BlendMode = mode;
  }
  RenderEngine r;
  Camera* cam = nullptr;
  FieldOfVisionRenderer* fov = nullptr;
};

TEST(FieldOfVisionRenderer, StartsWithItsShaderDepthCameraAndParams) {
  using Mode = FieldOfVisionRenderer::BlendMode;
  for (Mode mode : {Mode::Additive, Mode::Alpha, Mode::Multiply}) {
    Cone c(mode);
    // One frame is enough for the component to start.
    c.r.Frame();
    ASSERT_TRUE(c.fov->initialized());
    // The blend mode's number is the index into kFanShaders. Skipping eight characters, the length
    // of "Shaders/", must leave the shader's own name.
    EXPECT_EQ(c.fov->material()->shader()->name, std::string(FieldOfVisionRenderer::kFanShaders[size_t(mode)]).substr(8));
    Camera* depth = c.fov->depthCamera();
    ASSERT_TRUE(depth);
    // Being on the fan's object, the camera moves and turns with it.
    EXPECT_EQ(&depth->object(), &c.fov->object());
    EXPECT_FALSE(depth->enabled()) << "drawn by the fan, not with the other cameras";
    EXPECT_EQ(depth->cullingMask, 1 << 12);
    EXPECT_FLOAT_EQ(depth->nearClipPlane, 0.01f);
    // The far plane is the fan's radius, so the depth covers just the distance the fan can reach.
    EXPECT_FLOAT_EQ(depth->farClipPlane, 8);
    EXPECT_EQ(depth->target(), c.fov->depthTexture());
    EXPECT_EQ(c.fov->depthTexture()->width(), 1024);
    EXPECT_EQ(c.fov->depthTexture()->height(), 1) << "the fan reads only its own plane";
    EXPECT_EQ(c.fov->depthTexture()->depth(), 16);
    EXPECT_EQ(depth->replacementTag(), "RenderType");
    // One unit high at the far plane, as wide as the fan there.
    EXPECT_NEAR(std::tan(depth->fieldOfView * 0.5f * math::kDeg2Rad) * 8 * 2, 1, 1e-4);
    // Width over height at the far plane: 2 * 8 * tan(30) is about 9.24 units, over a height of
    // one unit.
    EXPECT_NEAR(depth->aspect(), 2 * 8 * std::tan(30 * math::kDeg2Rad), 1e-3);
    const Vec4 params = c.fov->material()->GetVector("_FORParams");
    EXPECT_FLOAT_EQ(params.x, 8);
    // The horizontal scale of the projection is 1 / (aspect * tan(fieldOfView / 2)), here 1 /
    // (9.24 / 16), about 1.73, which is also 1 / tan(30).
    EXPECT_FLOAT_EQ(params.y, depth->projectionMatrix()[0][0]);
    EXPECT_NEAR(params.y, 1 / std::tan(30 * math::kDeg2Rad), 1e-3) << "m00 maps the fan's edge to the texture's edge";
    EXPECT_EQ(c.fov->material()->GetTexture("_DepthTex").get(), c.fov->depthTexture());
  }
}

TEST(FieldOfVisionRenderer, HeadlessDrawsTheFanButNeverRendersDepth) {
  Cone c;
  for (int i = 0; i < 5; ++i) c.r.Frame();
  EXPECT_EQ(c.fov->depthRenders(), 0u);
  EXPECT_EQ(c.r.render().stats().cameras, 1) << "only the eye renders";
  int fans = 0;
  // lastDraws holds other objects' draws too, so the fan's are picked out by their source.
  for (const DrawCommand& d : c.r.render().lastDraws())
    if (d.source == c.fov) {
      ++fans;
      EXPECT_EQ(d.mesh, c.fov->mesh());
      EXPECT_EQ(d.material, c.fov->material());
      EXPECT_FALSE(d.settings.castShadows);
    }
  EXPECT_EQ(fans, 1);
}

TEST(FieldOfVisionRenderer, SettersRebuildAtOnceAndIgnoreThePresentValue) {
  Cone c;
  c.r.Frame();
  // Kept across the setters below: a rebuild has to change this same Mesh in place, or the later
  // checks would read old data.
  const Mesh* mesh = c.fov->mesh();
  c.fov->SetRadius(12);
  EXPECT_NEAR(glm::length(mesh->positions[1]), 12, 1e-4) << "the fan is rebuilt before the next frame";
  EXPECT_FLOAT_EQ(c.fov->material()->GetVector("_FORParams").x, 12);
  EXPECT_FLOAT_EQ(c.fov->depthCamera()->farClipPlane, 12);
  // A new radius moves the far plane, so field of view and aspect must both follow. Their product
  // stays tan(30), which leaves y at about 1.73 while x goes from 8 to 12.
  EXPECT_FLOAT_EQ(c.fov->material()->GetVector("_FORParams").y, c.fov->depthCamera()->projectionMatrix()[0][0]);

  c.fov->SetAngle(19);
  EXPECT_EQ(c.fov->cellCount(), 2);
  EXPECT_NEAR(c.fov->material()->GetVector("_FORParams").y, 1 / std::tan(9.5f * math::kDeg2Rad), 1e-3);
  // Unclamped, half of 200 degrees would be 100, whose tangent is negative, and the camera would
  // get a negative aspect.
  c.fov->SetAngle(200);
  EXPECT_EQ(c.fov->cellCount(), 10);
  EXPECT_GT(c.fov->depthCamera()->aspect(), 0) << "a wider opening is clamped for the camera as for the fan";

  c.fov->SetColor({0, 1, 0, 0.5f});
  EXPECT_EQ(mesh->colors[3], (Color{0, 1, 0, 0.5f}));
  c.fov->SetCullingMask(1 << 3);
  EXPECT_EQ(c.fov->depthCamera()->cullingMask, 1 << 3);

  // Taken after the last real change, so any rebuild caused by the two calls below would show as a
  // new version.
  const uint64_t version = mesh->version();
  c.fov->SetRadius(12);
  c.fov->SetAngle(200);
  EXPECT_EQ(mesh->version(), version) << "the present values change nothing";
}

TEST(FieldOfVisionRenderer, ATintSetBeforeStartReachesTheMaterial) {
  Cone c;
  // No frame has run, so there is no material to colour yet; the component has to remember the
  // tint and apply it when it starts.
  c.fov->SetTint({1, 1, 1, 0.3f});
  c.r.Frame();
  ASSERT_TRUE(c.fov->material());
  EXPECT_EQ(c.fov->material()->color(), (Color{1, 1, 1, 0.3f}));
  c.fov->SetTint({1, 0, 0, 0.85f});
  EXPECT_EQ(c.fov->material()->color(), (Color{1, 0, 0, 0.85f}));
}

TEST(FieldOfVisionRenderer, WithoutItsShaderItStaysIdle) {
  Cone c;
  // A value outside the three modes has no entry in the shader table, so the start must fail
  // without reading past it.
  c.fov->m_BlendMode = FieldOfVisionRenderer::BlendMode(7);  // no shader of its own either
  c.r.Frame();
  // The second frame shows that a failed start leaves nothing behind that a later update would
  // use.
  c.r.Frame();
  EXPECT_FALSE(c.fov->initialized());
  EXPECT_FALSE(c.fov->depthCamera());
  for (const DrawCommand& d : c.r.render().lastDraws()) EXPECT_NE(d.source, c.fov);
}

}  // namespace
}  // namespace engine::testing
