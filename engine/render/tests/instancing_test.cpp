// Which draws go together as one instanced draw (on the null device, which counts them): models
// of the same parts share a mesh, and only draws whose order cannot show are grouped.
#include <functional>
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "fixture.h"

namespace engine::testing {
namespace {

// Height and depth stay 1, so the width alone decides whether two crates have equal part lists. As
// a box, a crate is 12 triangles, which the triangle count below relies on.
PrimitivePart Crate(float width) {
  PrimitivePart p;
  p.size = {width, 1, 1};
  p.color = Color(0.6f, 0.4f, 0.2f, 1);
  return p;
}

// Compares mesh pointers, not contents: equal part lists must give the very same mesh object. A
// size is a full width and extents are half of it, so widths 2 and 1 give 1 and 0.5.
TEST(SharedModels, ModelsOfTheSamePartsShareOneMeshUntilOneChanges) {
  RenderEngine r;
  auto* a = r.Make("A").AddComponent<PrimitiveModel>();
  auto* b = r.Make("B").AddComponent<PrimitiveModel>();
  a->parts = b->parts = {Crate(1)};
  EXPECT_EQ(a->ProvidedMesh(), b->ProvidedMesh());
  b->parts = {Crate(2)};
  // A mesh was already handed out for the old list, so the model rebuilds before it is asked
  // again.
  b->Rebuild();
  EXPECT_NE(a->ProvidedMesh(), b->ProvidedMesh());
  EXPECT_FLOAT_EQ(b->ProvidedMesh()->bounds().extents.x, 1.0f) << "built from its new parts";
  EXPECT_FLOAT_EQ(a->ProvidedMesh()->bounds().extents.x, 0.5f) << "the other keeps its own";
}

TEST(InstancedDraws, OnlyDrawsWhoseOrderCannotShowGoTogether) {
  struct Case {
    const char* what;
    // Gives each of the three crates its material (index 0 to 2), from the shader named.
    const char* shader;
    // Called once for each crate even when the three share one material, so the shared cases
    // ignore the index and set the same state again.
    std::function<void(Material&, int)> vary;
    bool sameMaterial;  // one material shared by all three, else a copy each
    int draws;
  };
  const Case cases[] = {
      {"one opaque material", "Shaders/FlatLit", [](Material&, int) {}, true, 1},
      {"copies tinted each its own colour", "Shaders/FlatLit",
       [](Material& m, int i) { m.SetColor(Color(0.2f * float(i), 0.5f, 0.5f, 1)); }, false, 1},
      {"copies alike in everything", "Shaders/FlatLit", [](Material&, int) {}, false, 1},
      {"tinted where the fragment stage reads the colour", "Shaders/Unlit",
       [](Material& m, int i) { m.SetColor(Color(0.2f * float(i), 0.5f, 0.5f, 1)); }, false, 3},
      {"copies that differ in another value", "Shaders/FlatLit",
       [](Material& m, int i) { m.SetMainTextureScale({1.0f + float(i), 1}); }, false, 3},
      {"transparent", "Shaders/FlatLitTransparent", [](Material&, int) {}, true, 3},
      {"blended in the opaque queue", "Shaders/FlatLit",
       [](Material& m, int) { m.mutableState().blend = BlendMode::Alpha; }, true, 3},
      {"stencilled", "Shaders/FlatLit",
       [](Material& m, int) {
         m.mutableState().stencil = true;
         m.mutableState().stencilRef = 1;
       },
       true, 3},
      {"drawn without depth writes", "Shaders/FlatLit", [](Material& m, int) { m.mutableState().depthWrite = false; },
       true, 3},
  };
  for (const Case& c : cases) {
    RenderEngine r;
    r.Make("Cam", {0, 0, -10}).AddComponent<Camera>()->clearFlags = CameraClearFlags::SolidColor;  // no sky
    auto shared = std::make_shared<Material>(r.render().GetShader(c.shader));
    for (int i = 0; i < 3; ++i) {
      SceneObject& crate = r.Make("Crate", {-2.0f + 2.0f * float(i), 0, 0});
      crate.AddComponent<PrimitiveModel>()->parts = {Crate(1)};
      // The copies come from a material that vary leaves alone in these cases, so they start alike
      // and differ just by what vary sets for their index.
      auto material = c.sameMaterial ? shared : std::make_shared<Material>(*shared);
      c.vary(*material, i);
      crate.AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    }
    r.Frame();
    // The list of draws has an entry for each crate, grouped or not; grouping shows in the draw
    // calls.
    EXPECT_EQ(r.render().lastDraws().size(), 3u) << c.what;
    EXPECT_EQ(r.render().stats().drawCalls, c.draws) << c.what;
    // Three boxes of 12 triangles make 36, which catches a grouped draw that loses a crate while
    // the call count still fits.
    EXPECT_EQ(r.render().stats().triangles, 3 * 12) << c.what << ": every crate drawn";
  }
}

TEST(InstancedDraws, CratesOfOtherPartsOrLayersDrawApart) {
  RenderEngine r;
  Camera* cam = r.Make("Cam", {0, 0, -10}).AddComponent<Camera>();
  // All bits set, so the crate moved to layer 4 still reaches the camera.
  cam->cullingMask = -1;
  cam->clearFlags = CameraClearFlags::SolidColor;  // no sky
  // Crates 0 and 1 match in mesh and layer and make one draw; crate 2 differs by layer and crate 3
  // by width, so 1 + 1 + 1 = 3.
  for (int i = 0; i < 4; ++i) {
    SceneObject& crate = r.Make("Crate", {-3.0f + 2.0f * float(i), 0, 0});
    crate.AddComponent<PrimitiveModel>()->parts = {Crate(i == 3 ? 1.5f : 1.0f)};  // the last its own shape
    crate.AddComponent<MeshRenderer>();
    if (i == 2) crate.SetLayer(4);  // lit by the lights of another layer
  }
  r.Frame();
  EXPECT_EQ(r.render().stats().drawCalls, 3) << "two together, one on its layer, one of its own shape";
  // The same scene ungrouped takes a call for each crate, so the 3 above came from grouping and
  // not from a crate left out.
  r.render().SetInstancing(false);
  r.Frame();
  EXPECT_EQ(r.render().stats().drawCalls, 4);
}

}  // namespace
}  // namespace engine::testing
