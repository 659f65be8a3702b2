// Textures drawn by OpenGL in a window (the suite runs this under Xvfb).
#include <cmath>
#include <memory>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "window_fixture.h"

namespace engine::testing {
namespace {

constexpr int kSize = 200;

// The window engine and the pixels of its last frame.
struct TextureWindow : WindowEngine {
  TextureWindow() : WindowEngine("texture test", kSize) {}
  bool Draw() {
    for (int i = 0; i < 2; ++i) {
      engine->Frame(1.0 / 60);
      if (!window->ReadPixels(pixels, w, h)) return false;
      window->Swap();
    }
    return true;
  }
  // Red, green or blue (c) at a pixel, y from the top.
  int At(int x, int y, int c) const { return int(pixels[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)]); }

  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
};

TEST(TextureInAWindow, AnAlphaImageDrawsAsWhiteWithItsAlpha) {
  // The same coverage ramp as a one-byte Alpha8 image (left) and as white RGBA (right), both
  // blended over black by the interface shader: every pixel must come out the same.
  TextureWindow we;
  ASSERT_TRUE(we.window) << "no display: run the test under xvfb-run";
  {
    Engine& engine = *we.engine;
    const uint8_t ramp[] = {0, 60, 130, 255};
    auto alpha = std::make_shared<Texture>(4, 1, Color::Clear(), TextureFormat::Alpha8);
    auto rgba = std::make_shared<Texture>(4, 1);
    for (int x = 0; x < 4; ++x) {
      alpha->SetPixel(x, 0, Color(0.2f, 0.4f, 0.6f, ramp[x] / 255.0f));  // the colour is not kept
      rgba->SetPixel(x, 0, Color(1, 1, 1, ramp[x] / 255.0f));
    }
    ASSERT_EQ(alpha->pixels().size(), 4u) << "one byte a pixel";
    auto shader = engine.Get<Resources>().Load<Shader>("Shaders/UI");
    ASSERT_TRUE(shader);
    we.Eye({0, 0, -5}, {0, 0, 0}, 1, {0, 0, 0, 1});
    for (auto [texture, x] : {std::pair{alpha, -0.5f}, std::pair{rgba, 0.5f}}) {
      SceneObject& quad = engine.scene().CreateObject("Quad");
      quad.transform().SetLocalPosition({x, 0, 0});
      quad.transform().SetLocalScale({0.9f, 1.8f, 1});
      quad.AddComponent<MeshFilter>()->shape = MeshShape::Quad;
      auto material = std::make_shared<Material>(shader);
      texture->filter = FilterMode::Point;
      material->SetMainTexture(texture);
      MeshRenderer* r = quad.AddComponent<MeshRenderer>();
      r->castShadows = false;
      r->SetSharedMaterial(material);
    }
    ASSERT_TRUE(we.Draw());
    const int w = we.w, h = we.h;
    auto at = [&](int x, int y, int c) { return we.At(x, y, c); };
    int darkest = 255, brightest = 0;
    for (int i = 0; i < 4; ++i) {
      // The middle of texel i, in each quad (the quads are w / 2 apart).
      const int x = int(float(w) * (0.25f + (float(i) - 1.5f) * 0.9f / 8.0f)), y = h / 2;
      for (int c = 0; c < 3; ++c) EXPECT_EQ(at(x, y, c), at(x + w / 2, y, c)) << "texel " << i << " channel " << c;
      EXPECT_EQ(at(x, y, 0), at(x, y, 2)) << "white, not the colour given";
      darkest = std::min(darkest, at(x, y, 0));
      brightest = std::max(brightest, at(x, y, 0));
    }
    EXPECT_LT(darkest, 5) << "coverage 0 leaves the black";
    EXPECT_GT(brightest, 250) << "full coverage is white";
  }
}

TEST(TextureInAWindow, AnImageChangedAfterOthersWereDrawnReachesItsOwnTextureOnly) {
  // Two quads, red on the left and blue on the right; then the right one turns green. Its upload
  // follows the left quad's draw on another unit: it must land in its own texture, not the one
  // that draw left bound.
  TextureWindow we;
  ASSERT_TRUE(we.window) << "no display: run the test under xvfb-run";
  Engine& engine = *we.engine;
  auto shader = engine.Get<Resources>().Load<Shader>("Shaders/UI");
  ASSERT_TRUE(shader);
  we.Eye({0, 0, -5}, {0, 0, 0}, 1, {0, 0, 0, 1});
  auto left = std::make_shared<Texture>(2, 2, Color(1, 0, 0, 1));
  auto right = std::make_shared<Texture>(2, 2, Color(0, 0, 1, 1));
  for (auto [texture, x] : {std::pair{left, -0.5f}, std::pair{right, 0.5f}}) {
    SceneObject& quad = engine.scene().CreateObject("Quad");
    quad.transform().SetLocalPosition({x, 0, 0});
    quad.transform().SetLocalScale({0.9f, 1.8f, 1});
    quad.AddComponent<MeshFilter>()->shape = MeshShape::Quad;
    auto material = std::make_shared<Material>(shader);
    material->SetMainTexture(texture);
    MeshRenderer* r = quad.AddComponent<MeshRenderer>();
    r->castShadows = false;
    r->SetSharedMaterial(material);
  }
  ASSERT_TRUE(we.Draw());
  const int y = we.h / 2, xl = we.w / 4, xr = we.w * 3 / 4;
  ASSERT_GT(we.At(xl, y, 0), 200);
  ASSERT_GT(we.At(xr, y, 2), 200);
  for (int x = 0; x < 2; ++x)
    for (int yy = 0; yy < 2; ++yy) right->SetPixel(x, yy, Color(0, 1, 0, 1));
  right->Apply();
  ASSERT_TRUE(we.Draw());
  EXPECT_GT(we.At(xr, y, 1), 200) << "the right quad shows its new green";
  EXPECT_LT(we.At(xr, y, 2), 50) << "not its old blue";
  EXPECT_GT(we.At(xl, y, 0), 200) << "the left quad keeps its red";
  EXPECT_LT(we.At(xl, y, 1), 50) << "no green written into it";
}

// The ground seen from 10 units straight above by an orthographic eye, 4 units from the centre
// to each edge, with boxes and a sun to add.
struct GroundFromAbove : TextureWindow {
  GroundFromAbove() {
    if (window) Eye({0, 10, 0}, {90, 0, 0}, 4, {0, 0, 0, 1});
  }
  // A sun slanting towards +z; with shadows when strength > 0.
  void Sun(float shadowStrength) {
    SceneObject& sun = engine->scene().CreateObject("Sun");
    sun.transform().SetLocalEulerAngles({45, 0, 0});
    Light* light = sun.AddComponent<Light>();
    if (shadowStrength > 0) {
      light->shadows = LightShadows::Hard;
      light->shadowStrength = shadowStrength;
    }
  }
  MeshFilter* Box(const char* name, Vec3 at, Vec3 size, Color color = {0.8f, 0.8f, 0.8f, 1}) {
    SceneObject& o = engine->scene().CreateObject(name);
    o.transform().SetLocalPosition(at);
    MeshFilter* f = o.AddComponent<MeshFilter>();
    f->shape = MeshShape::Box;
    f->size = size;
    f->color = color;
    o.AddComponent<MeshRenderer>();
    return f;
  }
  // Channel c of the ground at world (x, z): x right, z up the window.
  int Ground(float x, float z, int c = 1) const {
    return At(int((x / 8 + 0.5f) * float(w)), int((0.5f - z / 8) * float(h)), c);
  }
};

TEST(ShadowMapInAWindow, ACasterShadesTheGroundWhereTheLightFallsAndNowhereElse) {
  // A box held over the ground: its shadow lies beside it along +z; the ground elsewhere stays
  // evenly lit (a depth map too coarse for its slice would speckle it with self-shadow).
  GroundFromAbove we;
  ASSERT_TRUE(we.window) << "no display: run the test under xvfb-run";
  we.Sun(0.8f);
  we.Box("Ground", {0, -0.05f, 0}, {20, 0.1f, 20});
  we.Box("Caster", {0, 1.5f, 0}, {1, 1, 1});
  ASSERT_TRUE(we.Draw());
  const int shade = we.Ground(0, 1.5f), lit = we.Ground(0, -2.5f);
  EXPECT_LT(shade, lit * 2 / 3) << "in the shadow: " << shade << ", lit: " << lit;
  for (auto [x, z] : {std::pair{2.5f, 1.5f}, std::pair{-2.5f, 1.5f}, std::pair{0.0f, 3.5f}, std::pair{3.0f, -3.0f},
                      std::pair{-3.0f, -1.0f}})
    EXPECT_NEAR(we.Ground(x, z), lit, 2) << "lit ground at " << x << ", " << z;
}

TEST(ShadowMapInAWindow, ACasterWhoseMeshChangesShapeCastsTheNewShape) {
  // The shadow pass draws a static mesh through its own shared-vertex indices; they must follow
  // the mesh when it is rebuilt in place with other vertices and triangles.
  GroundFromAbove we;
  ASSERT_TRUE(we.window) << "no display: run the test under xvfb-run";
  we.Sun(0.8f);
  we.Box("Ground", {0, -0.05f, 0}, {20, 0.1f, 20});
  auto mesh = std::make_shared<Mesh>(Mesh::Box({1, 1, 1}));
  we.Box("Caster", {0, 1.5f, 0}, {1, 1, 1})->SetMesh(mesh);

  ASSERT_TRUE(we.Draw());
  const int lit = we.Ground(0, -2.5f);
  EXPECT_NEAR(we.Ground(1.2f, 1.5f), lit, 2) << "beside the narrow box's shadow";
  EXPECT_LT(we.Ground(0, 1.5f), lit * 2 / 3) << "in the narrow box's shadow";

  // Now a wide cylinder along x: more vertices, other triangles.
  const Mesh wide = Mesh::Cylinder(0.5f, 3.0f, 16);
  mesh->positions = wide.positions;
  mesh->normals = wide.normals;
  mesh->colors = wide.colors;
  mesh->uvs = wide.uvs;
  mesh->indices = wide.indices;
  for (Vec3& p : mesh->positions) p = {p.y, p.x, p.z};  // lay it along x
  mesh->MarkChanged();
  ASSERT_TRUE(we.Draw());
  EXPECT_LT(we.Ground(1.2f, 1.5f), lit * 2 / 3) << "in the wide cylinder's shadow";
  EXPECT_NEAR(we.Ground(0, 3.5f), lit, 2) << "lit ground past the shadow";
}

TEST(FogInAWindow, FogRisesFromItsStartToItsEndDistance) {
  // No shadows: the distance from the eye grows from 10 at the centre to about 11.3 in the
  // corners. Fog from 10.2 to 10.8: none at the centre, half-way where the ground is 10.5 away,
  // the fog colour in a corner.
  GroundFromAbove we;
  ASSERT_TRUE(we.window) << "no display: run the test under xvfb-run";
  Engine& engine = *we.engine;
  engine.Get<QualitySettings>().shadows = false;
  we.Sun(0);
  we.Box("Ground", {0, 0, 0}, {20, 0.01f, 20}, {0.5f, 0.3f, 0.1f, 1});
  const float half = std::sqrt(10.5f * 10.5f - 100.0f);  // where the ground is 10.5 away

  ASSERT_TRUE(we.Draw());
  int clearCentre[3], clearHalf[3];
  for (int c = 0; c < 3; ++c) clearCentre[c] = we.Ground(0, 0, c), clearHalf[c] = we.Ground(half, 0, c);

  RenderSettings& rs = engine.Get<RenderSettings>();
  rs.fog = true;
  rs.fogColor = {0, 1, 1, 1};
  rs.fogStartDistance = 10.2f;
  rs.fogEndDistance = 10.8f;
  ASSERT_TRUE(we.Draw());
  const int fog[3] = {0, 255, 255};
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c));
    EXPECT_NEAR(we.Ground(0, 0, c), clearCentre[c], 1) << "nearer than the start: no fog";
    EXPECT_NEAR(we.Ground(half, 0, c), (clearHalf[c] + fog[c]) / 2, 8) << "half-way through the fog";
    EXPECT_NEAR(we.Ground(3.8f, 3.8f, c), fog[c], 1) << "past the end: all fog";
  }

  rs.fogEndDistance = rs.fogStartDistance;  // an empty span: no fog at all
  ASSERT_TRUE(we.Draw());
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(we.Ground(3.8f, 3.8f, c), we.Ground(-3.8f, -3.8f, c), 1) << "no fog, corners alike";
  EXPECT_LT(we.Ground(3.8f, 3.8f, 1), 200) << "the ground's own green, not the fog's";
}

TEST(OverlayInAWindow, AnUnlitOverlayMarkShowsItsOwnColourThroughFogAndOverNearerThings) {
  // A red mark under a nearer grey cover, the whole view deep in cyan fog. With the plain material
  // the cover hides it and the fog swallows both; unlit in the overlay queue without the depth
  // test it is drawn last, over the cover, in its own red.
  GroundFromAbove we;
  ASSERT_TRUE(we.window) << "no display: run the test under xvfb-run";
  Engine& engine = *we.engine;
  engine.Get<QualitySettings>().shadows = false;
  we.Sun(0);
  RenderSettings& rs = engine.Get<RenderSettings>();
  rs.fog = true;
  rs.fogColor = {0, 1, 1, 1};
  rs.fogStartDistance = 1;
  rs.fogEndDistance = 2;
  we.Box("Ground", {0, 0, 0}, {20, 0.01f, 20});
  we.Box("Cover", {0, 5, 0}, {2, 0.1f, 2});
  MeshFilter* mark = we.Box("Mark", {0, 1, 0}, {1, 0.1f, 1}, {1, 0, 0, 1});
  ASSERT_TRUE(we.Draw());
  EXPECT_NEAR(we.Ground(0, 0, 0), 0, 1) << "hidden by the cover, in fog";
  EXPECT_NEAR(we.Ground(0, 0, 1), 255, 1);

  std::string error;
  auto overlay = Material::Parse(R"({"shader": "Shaders/VertexColor", "queue": "Overlay",
      "state": {"blend": "Opaque", "cull": "Off", "depthTest": false, "depthWrite": false}})",
                                 engine.Get<Resources>(), error);
  ASSERT_TRUE(overlay) << error;
  mark->object().GetComponent<MeshRenderer>()->SetSharedMaterial(overlay);
  ASSERT_TRUE(we.Draw());
  const int red[3] = {255, 0, 0}, fog[3] = {0, 255, 255};
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c));
    EXPECT_NEAR(we.Ground(0, 0, c), red[c], 1) << "the mark, unfogged, over the cover";
    EXPECT_NEAR(we.Ground(0.8f, 0, c), fog[c], 1) << "the cover beside it, in fog";
    EXPECT_NEAR(we.Ground(3, 3, c), fog[c], 1) << "the ground, in fog";
  }
}

}  // namespace
}  // namespace engine::testing
