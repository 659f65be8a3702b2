// The interface keeps what did not change: layout walks only what is shown, batches that come
// out the same are not sent again, and a run that draws nothing builds no geometry at all. It
// draws nothing where nothing shows: wholly transparent graphics, and what an opaque full-screen
// rectangle covers.
#include "engine/content/resources.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/mask.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tests/fixtures.h"
#include "engine/ui/text.h"

namespace engine::uitest {
namespace {

// Equal lists mean the same number of batches with every mesh at the same version, so one
// comparison catches a batch that was sent again, added or dropped.
std::vector<uint64_t> BatchVersions(const Canvas& c) {
  std::vector<uint64_t> out;
  for (size_t i = 0; i < c.batchCount(); ++i) out.push_back(c.batches()[i].mesh->version());
  return out;
}

TEST(UiRetained, AnUnchangedInterfaceIsNotUploadedAgain) {
  UiEngine ue(720, 1280, true);
  Canvas& canvas = ue.MakeCanvas();
  std::vector<Image*> images;
  for (int i = 0; i < 6; ++i) {
    // The centres run from -250 to 250 in steps of 100 and each box is 80 wide, so neighbours stay
    // 20 units apart and all six lie inside the 720-unit canvas.
    RectTransform& rt = ue.Box(canvas.transform(), "Box" + std::to_string(i), {float(i * 100 - 250), 0}, {80, 80});
    images.push_back(rt.object().GetComponent<Image>());
    ASSERT_TRUE(images.back()->SetSprite(i % 2 ? "coin" : "panel"));
  }
  ue.Step();
  // Without this check two empty lists would compare equal, and the test would pass with nothing
  // drawn.
  ASSERT_GT(canvas.batchCount(), 0u);
  const auto first = BatchVersions(canvas);
  ue.Step(3);
  EXPECT_EQ(BatchVersions(canvas), first) << "nothing changed: no batch is uploaded again";
  images[2]->color = Color(1, 0, 0, 1);
  ue.Step();
  EXPECT_NE(BatchVersions(canvas), first) << "a new colour reaches the GPU";
  const auto recoloured = BatchVersions(canvas);
  ue.Step();
  EXPECT_EQ(BatchVersions(canvas), recoloured);
  // What the batches hold is this frame's geometry, whether sent again or not.
  images[4]->object().SetActive(false);
  ue.Step();
  // Vertices are summed over the batches, so the result does not depend on how the images are
  // grouped. With images[4] inactive, 5 images of 4 corners give 20.
  size_t vertices = 0;
  for (size_t i = 0; i < canvas.batchCount(); ++i) vertices += canvas.batches()[i].mesh->vertexCount();
  EXPECT_EQ(vertices, 5u * 4u) << "five simple images, four corners each";
}

// Corner sits two levels below the panel that changes size, so its position tells whether the
// whole subtree was laid out or only its top.
TEST(UiRetained, HiddenSubtreesAreNotLaidOutAndArePlacedTheMomentTheyShow) {
  UiEngine ue(720, 1280);
  Canvas& canvas = ue.MakeCanvas();
  RectTransform& panel = ue.Widget(canvas.transform(), "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  RectTransform& page = ue.Widget(panel.transform(), "Page", {0, 0}, {1, 1}, {0, 0}, {-20, -20});
  RectTransform& corner = ue.Widget(page.transform(), "Corner", {1, 1}, {1, 1}, {-50, -50}, {100, 100});
  ue.Step();
  // The page is 720 - 20 = 700 wide, so its right edge lies 350 from its middle. Corner is
  // anchored there with an offset of -50, which puts it at 300.
  EXPECT_NEAR(corner.transform().localPosition().x, 350 - 50, 1e-3f);
  page.object().SetActive(false);
  panel.sizeDelta = {-200, -400};  // the panel shrinks while the page is hidden
  ue.Step();
  // Laying out the hidden page would have moved Corner to 500 / 2 - 50 = 200; it has to stay at
  // 300.
  EXPECT_NEAR(corner.transform().localPosition().x, 350 - 50, 1e-3f) << "a hidden subtree is left alone";
  page.object().SetActive(true);  // shown: placed at once, before any layout pass
  EXPECT_NEAR(page.rect().width, 720 - 200 - 20, 1e-3f);
  // The page is now 500 by 860, so Corner belongs at 250 - 50 = 200 across and 430 - 50 = 380 up.
  EXPECT_NEAR(corner.transform().localPosition().x, (720 - 200 - 20) / 2.0f - 50, 1e-3f);
  EXPECT_NEAR(corner.transform().localPosition().y, (1280 - 400 - 20) / 2.0f - 50, 1e-3f);
  // Moved under another parent, it is laid out there at the next pass.
  RectTransform& side = ue.Widget(canvas.transform(), "Side", {0, 0}, {0, 1}, {100, 0}, {200, 0});
  // Corner keeps its anchors and offset, and only the parent rectangle changes. Side is 200 wide
  // and as tall as the canvas, 1280, so its top-right corner lies at (100, 640) and Corner ends at
  // (50, 590).
  corner.transform().SetParent(&side.transform(), false);
  ue.ui().LayoutAll();
  EXPECT_NEAR(corner.transform().localPosition().x, 100 - 50, 1e-3f);
  EXPECT_NEAR(corner.transform().localPosition().y, 640 - 50, 1e-3f);
}

TEST(UiRetained, ARunThatDrawsNothingBuildsNoGeometryButTakesHits) {
  UiEngine ue(720, 1280, true, true);
  // Drawing is turned off before the first Step, since an earlier drawn frame could already have
  // left batches and glyphs behind.
  ue.engine.Get<RenderSystem>().SetDrawing(false);
  Canvas& canvas = ue.MakeCanvas();
  RectTransform& button = ue.Box(canvas.transform(), "Button", {0, 200}, {300, 120});
  ASSERT_TRUE(button.object().GetComponent<Image>()->SetSprite("panel"));
  RectTransform& label = ue.Box(button.transform(), "Label", {0, 0}, {300, 120}, false);
  Text* text = label.object().AddComponent<Text>();
  text->text = "PLAY";
  // The label covers the button exactly and is its child, so as a raycast target it would be hit
  // in front of the button and hits[0] would not be the button.
  text->raycastTarget = false;
  ue.Step(5);
  EXPECT_EQ(canvas.batchCount(), 0u);
  EXPECT_EQ(ue.ui().stats().graphics, 0);
  EXPECT_EQ(ue.ui().glyphs().glyphCount(), 0u) << "no glyph is rasterised";
  // The screen's middle is (360, 640) and one canvas unit is one pixel here, so y = 840 is the
  // centre of the button, placed 200 units up.
  auto hits = ue.ui().Raycast({360, 640 + 200});
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].object.get(), &button.object()) << "layout and hit tests work as ever";
}

// The preview camera is the one camera this test makes, so the two counters trade places: 1 drawn
// and 0 idle while the view is shown, 0 drawn and 1 idle once it is hidden.
TEST(UiRetained, AnInterfaceShowingARenderTextureLetsItsCameraDraw) {
  UiEngine ue(720, 1280);
  Canvas& canvas = ue.MakeCanvas();
  SceneObject& camObject = ue.scene().CreateObject("Preview");
  Camera* preview = camObject.AddComponent<Camera>();
  auto texture = std::make_shared<RenderTexture>(64, 64, 16);
  preview->SetTargetTexture(texture);
  RectTransform& view = ue.Box(canvas.transform(), "View", {0, 0}, {200, 200}, false);
  view.object().AddComponent<RawImage>()->SetTexture(texture);
  ue.Step();
  const RenderSystem& rs = ue.engine.Get<RenderSystem>();
  EXPECT_EQ(rs.stats().idleCameras, 0) << "shown from the first frame";
  EXPECT_EQ(rs.stats().cameras, 1);
  view.object().SetActive(false);
  ue.Step(2);
  EXPECT_EQ(rs.stats().idleCameras, 1) << "a hidden view lets the camera rest";
  EXPECT_EQ(rs.stats().cameras, 0);
}

size_t Vertices(const Canvas& c) {
  size_t n = 0;
  for (size_t i = 0; i < c.batchCount(); ++i) n += c.batches()[i].mesh->vertexCount();
  return n;
}

TEST(UiCovering, AWhollyTransparentGraphicDrawsNothingButStillTakesHits) {
  UiEngine ue(720, 1280, true);
  Canvas& canvas = ue.MakeCanvas();
  RectTransform& touch = ue.Widget(canvas.transform(), "Touch", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  touch.object().GetComponent<Image>()->color = Color(1, 1, 1, 0);
  RectTransform& seen = ue.Box(canvas.transform(), "Seen", {0, -400}, {100, 100});
  // Seen takes no hits and lies 400 units below the middle, so the ray through the middle of the
  // screen can only report Touch.
  seen.object().GetComponent<Image>()->raycastTarget = false;
  ue.Step();
  EXPECT_EQ(Vertices(canvas), 4u) << "only the visible box is drawn";
  auto hits = ue.ui().Raycast({360, 640});
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].object.get(), &touch.object());
  touch.object().GetComponent<Image>()->color = Color(1, 1, 1, 0.5f);
  ue.Step();
  EXPECT_EQ(Vertices(canvas), 8u) << "half transparent: drawn";
}

// A world camera, the interface's camera over it, and a screen canvas of three layers: a box,
// a full-screen rectangle, and a box over that.
TEST(UiCovering, AnOpaqueFullScreenRectangleHidesWhatIsDrawnBeforeIt) {
  struct Case {
    const char* name;
    const char* sprite;
    float alpha;
    Vec2 inset;
    RenderMode mode;
    int hidden;  // cameras: the world's (under the interface's camera), and the interface's own
                 // too under an overlay, drawn after every camera
    bool underHidden;  // the box under the cover is left out
  } cases[] = {
      {"opaque, on the camera's canvas", "white", 1, {0, 0}, RenderMode::ScreenSpaceCamera, 1, true},
      {"opaque, on an overlay canvas", "white", 1, {0, 0}, RenderMode::ScreenSpaceOverlay, 2, true},
      {"no sprite: plain white", "", 1, {0, 0}, RenderMode::ScreenSpaceCamera, 1, true},
      {"a little see-through", "white", 0.95f, {0, 0}, RenderMode::ScreenSpaceCamera, 0, false},
      {"a sprite not known to be opaque", "panel", 1, {0, 0}, RenderMode::ScreenSpaceCamera, 0, false},
      {"a pixel short of the edge: the box only", "white", 1, {-2, 0}, RenderMode::ScreenSpaceCamera, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiEngine ue(720, 1280, true);
    ue.scene().CreateObject("World").AddComponent<Camera>();
    Camera& uiCamera = ue.MakeUiCamera();
    uiCamera.depth = 10;
    Canvas& canvas = ue.MakeCanvas("Canvas", c.mode);
    ue.Box(canvas.transform(), "Under", {0, 0}, {100, 100});
    RectTransform& cover = ue.Widget(canvas.transform(), "Cover", {0, 0}, {1, 1}, {0, 0}, c.inset);
    Image& image = *cover.object().GetComponent<Image>();
    if (*c.sprite) {
      ASSERT_TRUE(image.SetSprite(c.sprite));
    }
    image.color = Color(0.1f, 0.2f, 0.3f, c.alpha);
    ue.Box(canvas.transform(), "Over", {0, 0}, {50, 50});  // smaller: it hides nothing itself
    ue.Step();
    const RenderStats& stats = ue.engine.Get<RenderSystem>().stats();
    EXPECT_EQ(Vertices(canvas), c.underHidden ? 8u : 12u) << "the box under a cover is not drawn";
    EXPECT_EQ(stats.hiddenCameras, c.hidden);
    EXPECT_EQ(stats.cameras, 2 - c.hidden);
    cover.object().SetActive(false);  // gone: everything shows again from the next frame
    ue.Step();
    EXPECT_EQ(Vertices(canvas), 8u);
    EXPECT_EQ(ue.engine.Get<RenderSystem>().stats().hiddenCameras, 0);
  }
}

}  // namespace
}  // namespace engine::uitest

namespace engine::uitest {
namespace {

TEST(UiAtlas, ADecodeStartedEarlyGivesTheSameImageAndItsPixelsGoOnceUploaded) {
  UiEngine ue(720, 1280, true);
  auto atlas = ue.engine.Get<Resources>().Load<SpriteAtlas>("UI/Atlas");
  ASSERT_TRUE(atlas);
  atlas->Prefetch();
  atlas->Prefetch();  // once is enough
  const std::shared_ptr<Texture>& texture = atlas->texture();
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 64);
  EXPECT_EQ(texture->height(), 64);
  std::string error;
  // Decoding the same file directly gives the pixels to compare with. The comparison comes before
  // any Step because it needs the CPU copy, which is not kept after the upload.
  auto direct = Texture::LoadImage(atlas->imageFile(), error);
  ASSERT_TRUE(direct) << error;
  EXPECT_EQ(texture->pixels(), direct->pixels());
  EXPECT_FALSE(texture->keepPixels) << "the CPU copy is dropped after the upload";
  EXPECT_EQ(atlas->texture().get(), texture.get());
}

}  // namespace

// An opaque plain band across the whole width at the bottom or top of a screen canvas: the
// cameras drawn before it leave those rows alone (whole rows only).
TEST(UiCovering, AnOpaqueBandAlongAnEdgeLeavesItsRowsToTheInterface) {
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pos, size;
    float alpha;
    RenderMode mode;
    int rows;  // left alone, over both cameras
  } cases[] = {
      {"bottom, overlay: both cameras", {0, 0}, {1, 0}, {0, 55}, {0, 110}, 1, RenderMode::ScreenSpaceOverlay, 220},
      {"top, the interface's camera: the world's", {0, 1}, {1, 1}, {0, -50}, {0, 100}, 1, RenderMode::ScreenSpaceCamera, 100},
      {"a part row: whole rows only", {0, 0}, {1, 0}, {0, 20.25f}, {0, 40.5f}, 1, RenderMode::ScreenSpaceCamera, 40},
      {"see-through", {0, 0}, {1, 0}, {0, 55}, {0, 110}, 0.9f, RenderMode::ScreenSpaceOverlay, 0},
      {"not the whole width", {0, 0}, {1, 0}, {0, 55}, {-4, 110}, 1, RenderMode::ScreenSpaceOverlay, 0},
      {"off both edges", {0, 0.5f}, {1, 0.5f}, {0, 0}, {0, 110}, 1, RenderMode::ScreenSpaceOverlay, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiEngine ue(720, 1280, true);
    ue.scene().CreateObject("World").AddComponent<Camera>();
    Camera& uiCamera = ue.MakeUiCamera();
    uiCamera.depth = 10;
    Canvas& canvas = ue.MakeCanvas("Canvas", c.mode);
    RectTransform& band = ue.Widget(canvas.transform(), "Band", c.anchorMin, c.anchorMax, c.pos, c.size);
    band.object().GetComponent<Image>()->color = Color(0.1f, 0.2f, 0.3f, c.alpha);
    ue.Step();
    const RenderStats& stats = ue.engine.Get<RenderSystem>().stats();
    EXPECT_EQ(stats.cameras, 2);
    EXPECT_EQ(stats.rowsLeftAlone, c.rows);
    band.object().SetActive(false);  // gone: every row is drawn again from the next frame
    ue.Step();
    EXPECT_EQ(ue.engine.Get<RenderSystem>().stats().rowsLeftAlone, 0);
  }
}

}  // namespace engine::uitest

namespace engine::uitest {
namespace {

// A screen canvas: a box, then a plain rectangle over part of the screen, then a box over that.
TEST(UiCovering, AnImageWhollyUnderALaterOpaqueRectangleIsNotDrawn) {
  struct Case {
    const char* name;
    Vec2 underAt, underSize;
    const char* coverSprite;
    float coverAlpha;
    bool underIsMask;
    int hidden;
  } cases[] = {
      {"wholly under", {0, 0}, {100, 100}, "white", 1, false, 1},
      {"edge to edge with the cover", {0, 0}, {200, 300}, "white", 1, false, 1},
      {"one pixel out", {-1, 0}, {200, 100}, "white", 1, false, 0},
      {"the cover a little see-through", {0, 0}, {100, 100}, "white", 0.95f, false, 0},
      {"the cover's sprite not known to be opaque", {0, 0}, {100, 100}, "panel", 1, false, 0},
      {"a mask marks the stencil, seen or not", {0, 0}, {100, 100}, "white", 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiEngine ue(720, 1280, true);
    Canvas& canvas = ue.MakeCanvas();
    RectTransform& under = ue.Box(canvas.transform(), "Under", c.underAt, c.underSize);
    if (c.underIsMask) under.object().AddComponent<Mask>();
    RectTransform& cover = ue.Box(canvas.transform(), "Cover", {0, 0}, {200, 300});
    ASSERT_TRUE(cover.object().GetComponent<Image>()->SetSprite(c.coverSprite));
    cover.object().GetComponent<Image>()->color = Color(0.1f, 0.2f, 0.3f, c.coverAlpha);
    ue.Box(canvas.transform(), "Over", {0, 0}, {50, 50});
    ue.Step();
    EXPECT_EQ(ue.ui().stats().hidden, c.hidden);
    if (!c.underIsMask) {
      EXPECT_EQ(Vertices(canvas), c.hidden ? 8u : 12u);
      size_t indices = 0;
      for (size_t i = 0; i < canvas.batchCount(); ++i) indices += canvas.batches()[i].mesh->indices.size();
      EXPECT_EQ(indices, c.hidden ? 12u : 18u);
    }
    // Hidden, it costs no draw: the frame draws as without it.
    const int draws = ue.engine.Get<RenderSystem>().stats().drawCalls;
    under.object().SetActive(false);
    ue.Step();
    if (c.hidden) EXPECT_EQ(ue.engine.Get<RenderSystem>().stats().drawCalls, draws);
    under.object().SetActive(true);
    cover.object().SetActive(false);  // gone: what was under it is drawn again
    ue.Step();
    EXPECT_EQ(ue.ui().stats().hidden, 0);
  }
}

TEST(UiCovering, AGraphicWhollyOffTheScreenIsNotDrawn) {
  UiEngine ue(720, 1280, true);
  Canvas& canvas = ue.MakeCanvas();
  RectTransform& box = ue.Box(canvas.transform(), "Box", {0, 0}, {100, 100});
  ue.Step();
  EXPECT_EQ(Vertices(canvas), 4u);
  struct Case {
    Vec2 at;
    size_t vertices;
  } cases[] = {{{-410, 0}, 0}, {{0, 700}, 0}, {{409, 0}, 4}, {{0, -689}, 4}};  // half-sizes 360 x 640, box 50
  for (const Case& c : cases) {
    box.anchoredPosition = c.at;
    ue.Step();
    EXPECT_EQ(Vertices(canvas), c.vertices) << "at " << c.at.x << ", " << c.at.y;
    EXPECT_EQ(ue.engine.Get<RenderSystem>().stats().drawCalls, c.vertices ? 1 : 0) << "nothing to show: no draw";
  }
}

}  // namespace
}  // namespace engine::uitest
