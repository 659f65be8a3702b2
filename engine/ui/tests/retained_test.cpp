// The interface keeps what did not change: layout walks only what is shown, batches that come
// out the same are not sent again, and a run that draws nothing builds no geometry at all.
#include "engine/content/resources.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tests/fixtures.h"
#include "engine/ui/text.h"

namespace engine::uitest {
namespace {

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
    RectTransform& rt = ue.Box(canvas.transform(), "Box" + std::to_string(i), {float(i * 100 - 250), 0}, {80, 80});
    images.push_back(rt.object().GetComponent<Image>());
    ASSERT_TRUE(images.back()->SetSprite(i % 2 ? "coin" : "panel"));
  }
  ue.Step();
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
  size_t vertices = 0;
  for (size_t i = 0; i < canvas.batchCount(); ++i) vertices += canvas.batches()[i].mesh->vertexCount();
  EXPECT_EQ(vertices, 5u * 4u) << "five simple images, four corners each";
}

TEST(UiRetained, HiddenSubtreesAreNotLaidOutAndArePlacedTheMomentTheyShow) {
  UiEngine ue(720, 1280);
  Canvas& canvas = ue.MakeCanvas();
  RectTransform& panel = ue.Widget(canvas.transform(), "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  RectTransform& page = ue.Widget(panel.transform(), "Page", {0, 0}, {1, 1}, {0, 0}, {-20, -20});
  RectTransform& corner = ue.Widget(page.transform(), "Corner", {1, 1}, {1, 1}, {-50, -50}, {100, 100});
  ue.Step();
  EXPECT_NEAR(corner.transform().localPosition().x, 350 - 50, 1e-3f);
  page.object().SetActive(false);
  panel.sizeDelta = {-200, -400};  // the panel shrinks while the page is hidden
  ue.Step();
  EXPECT_NEAR(corner.transform().localPosition().x, 350 - 50, 1e-3f) << "a hidden subtree is left alone";
  page.object().SetActive(true);  // shown: placed at once, before any layout pass
  EXPECT_NEAR(page.rect().width, 720 - 200 - 20, 1e-3f);
  EXPECT_NEAR(corner.transform().localPosition().x, (720 - 200 - 20) / 2.0f - 50, 1e-3f);
  EXPECT_NEAR(corner.transform().localPosition().y, (1280 - 400 - 20) / 2.0f - 50, 1e-3f);
  // Moved under another parent, it is laid out there at the next pass.
  RectTransform& side = ue.Widget(canvas.transform(), "Side", {0, 0}, {0, 1}, {100, 0}, {200, 0});
  corner.transform().SetParent(&side.transform(), false);
  ue.ui().LayoutAll();
  EXPECT_NEAR(corner.transform().localPosition().x, 100 - 50, 1e-3f);
  EXPECT_NEAR(corner.transform().localPosition().y, 640 - 50, 1e-3f);
}

TEST(UiRetained, ARunThatDrawsNothingBuildsNoGeometryButTakesHits) {
  UiEngine ue(720, 1280, true, true);
  ue.engine.Get<RenderSystem>().SetDrawing(false);
  Canvas& canvas = ue.MakeCanvas();
  RectTransform& button = ue.Box(canvas.transform(), "Button", {0, 200}, {300, 120});
  ASSERT_TRUE(button.object().GetComponent<Image>()->SetSprite("panel"));
  RectTransform& label = ue.Box(button.transform(), "Label", {0, 0}, {300, 120}, false);
  Text* text = label.object().AddComponent<Text>();
  text->text = "PLAY";
  text->raycastTarget = false;
  ue.Step(5);
  EXPECT_EQ(canvas.batchCount(), 0u);
  EXPECT_EQ(ue.ui().stats().graphics, 0);
  EXPECT_EQ(ue.ui().glyphs().glyphCount(), 0u) << "no glyph is rasterised";
  auto hits = ue.ui().Raycast({360, 640 + 200});
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].object.get(), &button.object()) << "layout and hit tests work as ever";
}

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
  auto direct = Texture::LoadImage(atlas->imageFile(), error);
  ASSERT_TRUE(direct) << error;
  EXPECT_EQ(texture->pixels(), direct->pixels());
  EXPECT_FALSE(texture->keepPixels) << "the CPU copy is dropped after the upload";
  EXPECT_EQ(atlas->texture().get(), texture.get());
}

}  // namespace
}  // namespace engine::uitest
