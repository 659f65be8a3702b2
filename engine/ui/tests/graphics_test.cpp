/*
 * Checks the geometry that images and effects generate and how a canvas groups it into batches.
 * The fill tests call AddFilledGeometry directly. The image and effect tests go through
 * ImageScene, which has an Image fill a VertexHelper without any batching. The batching tests go
 * through BatchScene, where BuildAll turns a whole canvas into meshes and materials that are then
 * inspected. Expected positions are in canvas units around the centre, and many depend on vertex
 * order: in a quad, vertex 0 is the bottom-left corner and vertex 2 the top-right.
 */
#include <cmath>

#include "engine/render/material.h"
#include "engine/ui/mask.h"
#include "engine/ui/text.h"
#include "engine/ui/tests/fixtures.h"

namespace engine::uitest {
namespace {

// Centred on the origin, so radial fills turn about (0, 0). Its full area is 4000.
const Rect kRect{-50, -20, 100, 40};
// Left, bottom, right and top texture coordinates. The two ranges differ, so swapped axes would
// show.
const Vec4 kUv{0.25f, 0.5f, 0.75f, 1.0f};

// Maps a position linearly from kRect to kUv. The centre (0, 0) is halfway both ways and gives
// (0.5, 0.75).
Vec2 ExpectedUv(Vec3 p) {
  Vec2 n{(p.x - kRect.x) / kRect.width, (p.y - kRect.y) / kRect.height};
  return {kUv.x + (kUv.z - kUv.x) * n.x, kUv.y + (kUv.w - kUv.y) * n.y};
}

TEST(UiFill, AreaFollowsTheAmountForEveryMethodAndOrigin) {
  struct Method {
    FillMethod method;
    // How many origins to try: two opposite sides for the straight fills, four sides for the
    // radial one.
    int origins;
  } methods[] = {{FillMethod::Horizontal, 2}, {FillMethod::Vertical, 2}, {FillMethod::Radial360, 4}};
  for (auto m : methods)
    for (int origin = 0; origin < m.origins; ++origin)
      for (bool clockwise : {true, false})
        for (float amount : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
          SCOPED_TRACE("method " + std::to_string(int(m.method)) + " origin " + std::to_string(origin) + " cw " +
                       std::to_string(clockwise) + " amount " + std::to_string(amount));
          VertexHelper vh;
          AddFilledGeometry(vh, kRect, kUv, Color::White(), m.method, origin, amount, clockwise);
          // A quarter fill must cover 1000 of the 4000 units, whatever the origin or direction.
          EXPECT_NEAR(vh.Area(), amount * kRect.width * kRect.height, 1e-2f);
          // An empty fill must produce no vertices at all, not triangles of zero size.
          if (amount == 0) {
            EXPECT_EQ(vh.vertexCount(), 0u);
          }
          for (auto& v : vh.vertices) {
            EXPECT_TRUE(Rect(kRect.x - 1e-3f, kRect.y - 1e-3f, kRect.width + 2e-3f, kRect.height + 2e-3f)
                            .Contains({v.position.x, v.position.y}));
            // Vertices on a cut edge must keep the coordinates the full image has there: a fill
            // cuts the picture off and does not squeeze it.
            Vec2 uv = ExpectedUv(v.position);
            EXPECT_NEAR(v.uv.x, uv.x, 1e-5f);
            EXPECT_NEAR(v.uv.y, uv.y, 1e-5f);
          }
        }
}

// Which part of the rectangle a fill covers: every vertex lies in the expected region.
TEST(UiFill, FillsGrowFromTheirOrigin) {
  struct Case {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    Rect region;
  } cases[] = {
      {FillMethod::Horizontal, 0, true, 0.5f, {-50, -20, 50, 40}},  // left half
      {FillMethod::Horizontal, 1, true, 0.5f, {0, -20, 50, 40}},    // right half
      {FillMethod::Vertical, 0, true, 0.25f, {-50, -20, 100, 10}},  // bottom quarter
      {FillMethod::Vertical, 1, true, 0.25f, {-50, 10, 100, 10}},   // top quarter
      {FillMethod::Radial360, 2, true, 0.25f, {0, 0, 50, 20}},      // from the top, clockwise: top-right
      {FillMethod::Radial360, 2, false, 0.25f, {-50, 0, 50, 20}},   // counter-clockwise: top-left
      {FillMethod::Radial360, 0, true, 0.5f, {-50, -20, 50, 40}},   // from the bottom, clockwise: left half
      {FillMethod::Radial360, 1, false, 0.5f, {-50, 0, 100, 20}},   // from the right, counter-clockwise: top half
  };
  for (auto& c : cases) {
    VertexHelper vh;
    AddFilledGeometry(vh, kRect, kUv, Color::White(), c.method, c.origin, c.amount, c.clockwise);
    // Without vertices the loop below would pass without checking anything.
    ASSERT_GT(vh.vertexCount(), 0u);
    Rect grown{c.region.x - 1e-3f, c.region.y - 1e-3f, c.region.width + 2e-3f, c.region.height + 2e-3f};
    for (auto& v : vh.vertices)
      EXPECT_TRUE(grown.Contains({v.position.x, v.position.y}))
          << "method " << int(c.method) << " origin " << c.origin << " at " << v.position.x << "," << v.position.y;
    // Lying inside the region is not enough, since a sliver would do that too. The matching area
    // shows that the region is filled.
    EXPECT_NEAR(vh.Area(), c.region.width * c.region.height, 1e-2f);
  }
}

// One 100x60 image in the middle of an overlay canvas, spanning (-50, -30) to (50, 30), with the
// test atlas loaded so that sprites can be set.
struct ImageScene {
  ImageScene() : ue(720, 1280, true) {
    Canvas& c = ue.MakeCanvas();
    rt = &ue.Box(c.transform(), "Img", {0, 0}, {100, 60});
    img = rt->object().GetComponent<Image>();
    ue.ui().LayoutAll();
  }
  // Asks the Image for its mesh alone. Effects on the object are not applied, so the effect tests
  // call ModifyMesh themselves.
  VertexHelper Build() {
    VertexHelper vh;
    img->PopulateMesh(vh, {});
    return vh;
  }
  UiEngine ue;
  RectTransform* rt;
  Image* img;
};

TEST(UiImage, SlicedKeepsBordersAndShrinksThemWhenTooBig) {
  ImageScene s;
  ASSERT_TRUE(s.img->SetSprite("panel"));
  s.img->imageType = ImageType::Sliced;
  VertexHelper vh = s.Build();
  // A 3x3 grid of pieces, each with four vertices of its own.
  EXPECT_EQ(vh.vertexCount(), 9u * 4);
  // Bottom-left corner piece: 4x4 units from the rectangle's corner, sampling 4 texels.
  EXPECT_EQ(vh.vertices[0].position, Vec3(-50, -30, 0));
  EXPECT_EQ(vh.vertices[2].position, Vec3(-46, -26, 0));
  Vec4 uv = s.img->sprite.uv();
  // The atlas is 64 texels wide, so a 4-texel border is 4/64 of the texture.
  EXPECT_NEAR(vh.vertices[2].uv.x - uv.x, 4.0f / 64, 1e-6f);
  EXPECT_NEAR(vh.Area(), 100 * 60, 1e-2f);

  // 4 / 0.5 = 8 units, which moves the inner corner to -50 + 8 = -42 and -30 + 8 = -22.
  s.img->pixelsPerUnitMultiplier = 0.5f;  // borders twice as wide
  vh = s.Build();
  EXPECT_EQ(vh.vertices[2].position, Vec3(-42, -22, 0));

  s.img->fillCenter = false;
  vh = s.Build();
  EXPECT_EQ(vh.vertexCount(), 8u * 4);
  // The borders are still 8 wide, so the hole is 84x44 and 6000 - 3696 = 2304 remains.
  EXPECT_NEAR(vh.Area(), 100 * 60 - (100 - 16) * (60 - 16), 1e-2f);

  s.img->pixelsPerUnitMultiplier = 1;
  s.img->fillCenter = true;
  // Both borders together want 8 units and get 6, so each shrinks from 4 to 3 and the corner piece
  // runs from -3 to 0.
  s.rt->SetSizeDelta({6, 6});  // less than the 4 + 4 borders
  vh = s.Build();
  EXPECT_EQ(vh.vertices[2].position, Vec3(0, 0, 0)) << "the borders meet in the middle";
  EXPECT_NEAR(vh.Area(), 36, 1e-3f);
}

TEST(UiImage, PreserveAspectAndNativeSize) {
  ImageScene s;
  ASSERT_TRUE(s.img->SetSprite("wide"));  // 32x16
  s.rt->SetSizeDelta({100, 100});
  // The sprite is twice as wide as high, so in a 100x100 rectangle it keeps the width and is drawn
  // 50 high, centred.
  s.img->preserveAspect = true;
  VertexHelper vh = s.Build();
  EXPECT_EQ(vh.vertices[0].position, Vec3(-50, -25, 0));
  EXPECT_EQ(vh.vertices[2].position, Vec3(50, 25, 0));
  s.img->SetNativeSize();
  EXPECT_EQ(s.rt->rect().size(), Vec2(32, 16));
  // The index counts from the top-left; texture rows run bottom-up.
  EXPECT_EQ(s.img->sprite.uv(), Vec4(0.5f, 0.75f, 1.0f, 1.0f));
}

TEST(UiImage, MissingSpriteIsReportedAndDrawsWhite) {
  ImageScene s;
  // Has to exist before SetSprite runs in order to catch its message.
  LogCapture log;
  EXPECT_FALSE(s.img->SetSprite("nothing"));
  EXPECT_TRUE(log.Contains("no sprite \"nothing\""));
  VertexHelper vh = s.Build();
  // The failed lookup still leaves a drawable image: one plain quad.
  EXPECT_EQ(vh.vertexCount(), 4u);
  EXPECT_EQ(vh.vertices[0].uv, Vec2(0, 0));
}

TEST(UiEffects, ShadowAndOutlineDrawCopiesUnderneath) {
  ImageScene s;
  s.img->color = {1, 0, 0, 0.5f};
  Shadow* shadow = s.rt->object().AddComponent<Shadow>();
  // The copy's first corner becomes (-50 + 3, -30 - 4) = (-47, -34), and its alpha 0.8 * 0.5 =
  // 0.4.
  shadow->effectDistance = {3, -4};
  shadow->effectColor = {0, 0, 0, 0.8f};
  VertexHelper vh = s.Build();
  shadow->ModifyMesh(vh);
  ASSERT_EQ(vh.vertexCount(), 8u);
  EXPECT_EQ(vh.vertices[0].position, Vec3(-47, -34, 0)) << "the copy comes first";
  EXPECT_NEAR(vh.vertices[0].color.a, 0.4f, 1e-6f);  // follows the graphic's alpha
  EXPECT_EQ(vh.vertices[4].position, Vec3(-50, -30, 0));
  EXPECT_EQ(vh.vertices[4].color, Color(1, 0, 0, 0.5f));
  // The copy uses indices 0 to 5 and vertices 0 to 3. The original's indices come after it and
  // must be shifted by 4 to reach its own vertices.
  EXPECT_EQ(vh.indices[6], 4u);

  shadow->SetEnabled(false);
  VertexHelper ov = s.Build();
  shadow->ModifyMesh(ov);
  EXPECT_EQ(ov.vertexCount(), 4u) << "a disabled effect leaves the mesh alone";
  Outline* live = s.rt->object().AddComponent<Outline>();
  live->effectDistance = {2, 2};
  ov = s.Build();
  live->ModifyMesh(ov);
  // Four copies and the original, four vertices each.
  ASSERT_EQ(ov.vertexCount(), 20u);
  std::vector<Vec2> offsets;
  // Takes the first vertex of each copy and subtracts the original's corner, which leaves the
  // copy's offset. The search below accepts the four offsets in any order.
  for (int k = 0; k < 4; ++k) offsets.push_back(Vec2(ov.vertices[size_t(k) * 4].position) - Vec2(-50, -30));
  for (Vec2 want : {Vec2(2, 2), Vec2(2, -2), Vec2(-2, 2), Vec2(-2, -2)})
    EXPECT_NE(std::find(offsets.begin(), offsets.end(), want), offsets.end());
  // An index left unshifted or shifted too far after five quads could point outside the mesh.
  for (uint32_t i : ov.indices) EXPECT_LT(i, 20u);
}

// ---- Batching ----

struct BatchScene {
  // Needs both the atlas and the fonts, since the batches differ by sprite texture and glyph
  // texture.
  BatchScene() : ue(720, 1280, true, true) {
    canvas = &ue.MakeCanvas();
    root = &canvas->transform();
  }
  // Each new image becomes the last child of the canvas and is drawn over the earlier ones.
  // Calling order is therefore part of a test.
  Image& AddImage(const std::string& name, Vec2 pos, const char* sprite = "coin") {
    RectTransform& rt = ue.Box(*root, name, pos, {40, 40});
    Image* img = rt.object().GetComponent<Image>();
    img->SetSprite(sprite);
    return *img;
  }
  void Build() { ue.ui().BuildAll(); }
  UiEngine ue;
  Canvas* canvas;
  Transform* root;
};

TEST(UiBatching, ImagesShareABatchUnlessSomethingOverlappingComesBetween) {
  BatchScene s;
  // The images are 40 wide and 50 apart, so none overlap. The two sprites come from one atlas, so
  // alternating them does not split the batch.
  for (int i = 0; i < 5; ++i) s.AddImage("I" + std::to_string(i), {float(i) * 50, 0}, i % 2 ? "coin" : "panel");
  s.Build();
  ASSERT_EQ(s.canvas->batchCount(), 1u);
  EXPECT_EQ(s.canvas->batches()[0].mesh->vertexCount(), 20u);
  EXPECT_EQ(s.ue.ui().stats().graphics, 5);

  // A label over the row. An image clear of it still joins the first batch: nothing it overlaps
  // is drawn in between.
  RectTransform& t = s.ue.Box(*s.root, "Label", {100, 0}, {200, 50}, false);
  Text* text = t.object().AddComponent<Text>();
  text->text = "Hi";
  text->alignment = TextAnchor::MiddleCenter;  // the glyphs sit over (100, 0)
  // Comes after Label in the hierarchy but lies well below it, so drawing it earlier changes
  // nothing on screen.
  s.AddImage("Apart", {0, -300});
  s.Build();
  ASSERT_EQ(s.canvas->batchCount(), 2u);
  EXPECT_EQ(s.canvas->batches()[0].mesh->vertexCount(), 24u);
  // Its vertices follow the 20 of the row, and the first is the corner (0 - 20, -300 - 20).
  EXPECT_EQ(s.canvas->batches()[0].mesh->positions[20], Vec3(-20, -320, 0));
  EXPECT_EQ(s.canvas->batches()[1].texture, s.ue.ui().glyphs().texture().get());
  EXPECT_EQ(s.canvas->batches()[1].mesh->vertexCount(), 8u);  // two glyphs

  // An image over the label has to be drawn after the text.
  s.AddImage("Over", {100, 0});
  s.Build();
  ASSERT_EQ(s.canvas->batchCount(), 3u) << "atlas images, text, atlas image";
  // The same texture on both sides of the text: the split is there to keep the drawing order, not
  // because the images differ.
  EXPECT_EQ(s.canvas->batches()[0].texture, s.canvas->batches()[2].texture);
  EXPECT_EQ(s.canvas->batches()[2].mesh->vertexCount(), 4u);

  // With the text drawn last, every image goes in one batch.
  t.transform().SetAsLastSibling();
  s.Build();
  // Over no longer has text beneath it, so all seven images join and the text follows.
  EXPECT_EQ(s.canvas->batchCount(), 2u);
}

TEST(UiBatching, CanvasGroupAlphaAndTintReachTheVertices) {
  BatchScene s;
  Image& img = s.AddImage("I", {0, 0});
  img.color = {1, 1, 1, 0.8f};
  img.tint = {0.5f, 1, 1, 1};
  // A group on the root reaches each graphic of the canvas.
  s.root->object().AddComponent<CanvasGroup>();  // on the canvas itself
  s.root->object().GetComponent<CanvasGroup>()->alpha = 0.5f;
  s.Build();
  const Mesh& m = *s.canvas->batches()[0].mesh;
  ASSERT_EQ(m.colors.size(), 4u);
  // Colour, tint and group multiply together: alpha 0.8 * 1 * 0.5 = 0.4, red 1 * 0.5 = 0.5.
  EXPECT_NEAR(m.colors[0].a, 0.4f, 1e-6f);
  EXPECT_NEAR(m.colors[0].r, 0.5f, 1e-6f);
  // Positions are in canvas space: the 40x40 image around the centre.
  EXPECT_EQ(m.positions[0], Vec3(-20, -20, 0));
}

TEST(UiBatching, RectMask2DCutsChildrenToItsRectangle) {
  BatchScene s;
  // Has no Image, so the single batch holds nothing but the child. Its rectangle ends at x = 50,
  // and the child spans 0 to 100.
  RectTransform& clip = s.ue.Box(*s.root, "Clip", {0, 0}, {100, 100}, false);
  clip.object().AddComponent<RectMask2D>();
  RectTransform& child = s.ue.Box(clip.transform(), "Child", {50, 0}, {100, 40});  // right half sticks out
  child.object().GetComponent<Image>()->SetSprite("wide");
  s.Build();
  ASSERT_EQ(s.canvas->batchCount(), 1u);
  const Mesh& m = *s.canvas->batches()[0].mesh;
  float area = 0;
  // Sums the triangles' areas, each half the cross product of two edges. The absolute value makes
  // the winding irrelevant, and testing i + 2 avoids an unsigned wrap on an empty mesh.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  EXPECT_NEAR(area, 50 * 40, 1e-2f);
  Vec4 uv = child.object().GetComponent<Image>()->sprite.uv();
  for (size_t i = 0; i < m.positions.size(); ++i) {
    EXPECT_LE(m.positions[i].x, 50 + 1e-3f);
    // Cut edges sample the middle of the sprite, where the cut falls.
    if (std::abs(m.positions[i].x - 50) < 1e-3f) {
      // x = 50 is halfway across the child, so the cut must fall at the middle of the sprite's
      // horizontal range.
      EXPECT_NEAR(m.uvs[i].x, (uv.x + uv.z) / 2, 1e-5f);
    }
  }
}

TEST(UiBatching, MaskDrawsTheStencilThenTheChildrenThenClearsIt) {
  BatchScene s;
  Image& maskImage = s.AddImage("Mask", {0, 0}, "panel");
  maskImage.object().AddComponent<Mask>()->showMaskGraphic = false;
  RectTransform& child = s.ue.Box(maskImage.transform(), "Child", {0, 0}, {80, 80});
  child.object().GetComponent<Image>()->SetSprite("coin");
  s.AddImage("Outside", {200, 0});
  s.Build();
  // In drawing order: the mask's mark, the child, the mask's unmark, then Outside. The child and
  // Outside share a sprite but cannot share a batch, as their stencil states differ.
  ASSERT_EQ(s.canvas->batchCount(), 4u);
  const auto& b = s.canvas->batches();
  const RenderState& write = b[0].material->state();
  EXPECT_TRUE(write.stencil);
  // The mask works where the stencil is still 0 and raises it to 1. The child then draws where it
  // equals 1 and leaves it alone, and the last pass lowers it to 0 again for whatever follows.
  EXPECT_EQ(write.stencilRef, 0);
  EXPECT_EQ(write.stencilPass, StencilOp::IncrementSaturate);
  EXPECT_FALSE(write.colorWrite) << "showMaskGraphic is off";
  const RenderState& inside = b[1].material->state();
  EXPECT_EQ(inside.stencilRef, 1);
  EXPECT_EQ(inside.stencilCompare, CompareFunction::Equal);
  EXPECT_EQ(inside.stencilPass, StencilOp::Keep);
  EXPECT_TRUE(inside.colorWrite);
  EXPECT_EQ(b[2].material->state().stencilPass, StencilOp::DecrementSaturate);
  // The mask marks (and unmarks) only where its sprite shows, so children follow its shape.
  EXPECT_GT(b[0].material->GetFloat("_AlphaClip"), 0.0f);
  EXPECT_GT(b[2].material->GetFloat("_AlphaClip"), 0.0f);
  // The smallest visible 8-bit alpha is 1/255, so a limit under half of that discards no pixel
  // that would show.
  EXPECT_LT(b[1].material->GetFloat("_AlphaClip"), 0.5f / 255) << "the children draw all that shows";
  EXPECT_FALSE(b[3].material->state().stencil) << "after the mask, drawing is plain again";
  EXPECT_EQ(b[3].material, s.ue.ui().defaultMaterial(false)) << "an overlay canvas";
}

TEST(UiBatching, CameraCanvasesTestDepthAndOverlaysDoNot) {
  BatchScene s;
  s.AddImage("I", {0, 0});
  s.Build();
  const Material* overlay = s.canvas->batches()[0].material;
  EXPECT_FALSE(overlay->state().depthTest);
  // A camera canvas whose camera is missing stands in as an overlay.
  s.canvas->renderMode = RenderMode::ScreenSpaceCamera;
  s.Build();
  EXPECT_TRUE(s.canvas->IsScreenOverlay());
  EXPECT_EQ(s.canvas->batches()[0].material, overlay);
  s.ue.MakeUiCamera();
  // The canvas finds the new camera without being given it and before the next Build.
  EXPECT_FALSE(s.canvas->IsScreenOverlay());
  s.canvas->renderMode = RenderMode::ScreenSpaceCamera;
  s.Build();
  const Material* filmed = s.canvas->batches()[0].material;
  // Depth testing is the one difference expected here: either way the interface blends in draw
  // order, writes no depth and shows both faces.
  for (const Material* m : {overlay, filmed}) {
    EXPECT_FALSE(m->state().depthWrite);
    EXPECT_EQ(m->state().blend, BlendMode::Alpha);
    EXPECT_EQ(m->state().cull, CullMode::Off);
    EXPECT_EQ(m->renderQueue(), RenderQueue::Transparent);
  }
  EXPECT_TRUE(filmed->state().depthTest) << "3D objects inside the canvas hide what is behind them";
}

}  // namespace
}  // namespace engine::uitest
