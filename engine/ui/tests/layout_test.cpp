#include <cmath>

#include "engine/ui/tests/fixtures.h"

namespace engine::uitest {
namespace {

struct ScreenShape {
  const char* name;
  int width, height;
};
const ScreenShape kShapes[] = {{"9:16", 720, 1280}, {"9:16 hd", 1080, 1920}, {"3:4", 960, 1280}, {"9:19.5", 1080, 2340}};

// The canvas follows the screen's shape; match picks which reference side it keeps.
TEST(UiLayout, ScalerKeepsTheMatchedSideAndTheScreenShape) {
  for (const auto& shape : kShapes)
    for (float match : {0.0f, 0.5f, 1.0f}) {
      SCOPED_TRACE(std::string(shape.name) + " match " + std::to_string(match));
      UiEngine ue(shape.width, shape.height);
      Canvas& canvas = ue.MakeCanvas("Canvas", RenderMode::ScreenSpaceOverlay, match);
      ue.ui().LayoutAll();
      Vec2 size = canvas.size();
      EXPECT_NEAR(size.x / size.y, float(shape.width) / float(shape.height), 1e-4f);
      EXPECT_NEAR(size.x * canvas.scaleFactor(), float(shape.width), 1e-2f);
      if (match == 0) {
        EXPECT_NEAR(size.x, 720, 1e-3f);
      }
      if (match == 1) {
        EXPECT_NEAR(size.y, 1280, 1e-3f);
      }
      // Halfway blends geometrically: the reference area is kept.
      if (match == 0.5f) {
        EXPECT_NEAR(size.x * size.y, 720.0f * 1280.0f, 720.0f * 1280.0f * 1e-4f);
      }
      RectTransform* rt = canvas.object().GetComponent<RectTransform>();
      EXPECT_EQ(rt->rect(), Rect(-size.x / 2, -size.y / 2, size.x, size.y));
    }
}

TEST(UiLayout, ExpandShowsTheWholeReferenceAndShrinkFillsIt) {
  struct Case {
    ScreenShape shape;
    Vec2 expand, shrink;  // canvas sizes
  } cases[] = {{{"9:16", 720, 1280}, {720, 1280}, {720, 1280}},
               {{"3:4", 960, 1280}, {960, 1280}, {720, 960}},
               {{"9:19.5", 1080, 2340}, {720, 1560}, {590.769f, 1280}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape.name);
    UiEngine ue(c.shape.width, c.shape.height);
    Canvas& canvas = ue.MakeCanvas();
    auto* scaler = canvas.object().GetComponent<CanvasScaler>();
    scaler->screenMatchMode = ScreenMatchMode::Expand;
    ue.ui().LayoutAll();
    EXPECT_NEAR(canvas.size().x, c.expand.x, 0.01f);
    EXPECT_NEAR(canvas.size().y, c.expand.y, 0.01f);
    scaler->screenMatchMode = ScreenMatchMode::Shrink;
    ue.ui().LayoutAll();
    EXPECT_NEAR(canvas.size().x, c.shrink.x, 0.01f);
    EXPECT_NEAR(canvas.size().y, c.shrink.y, 0.01f);
  }
}

TEST(UiLayout, ConstantPixelSizeUsesItsFactor) {
  UiEngine ue(1080, 1920);
  Canvas& canvas = ue.MakeCanvas();
  auto* scaler = canvas.object().GetComponent<CanvasScaler>();
  scaler->uiScaleMode = ScaleMode::ConstantPixelSize;
  scaler->scaleFactor = 2;
  ue.ui().LayoutAll();
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 2);
  EXPECT_EQ(canvas.size(), Vec2(540, 960));
}

// Anchored widgets keep to their edges on every screen shape, in canvas units and in pixels.
TEST(UiLayout, AnchorsFollowTheEdgesOnEveryShape) {
  for (const auto& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    UiEngine ue(shape.width, shape.height);
    Canvas& canvas = ue.MakeCanvas();
    Transform& root = canvas.transform();
    // Stretched to the canvas with a 20-unit margin.
    RectTransform& panel = ue.Widget(root, "Panel", {0, 0}, {1, 1}, {0, 0}, {-40, -40});
    // A bar along the top, 100 high.
    RectTransform& bar = ue.Widget(root, "Bar", {0, 1}, {1, 1}, {0, 0}, {0, 100});
    bar.pivot = {0.5f, 1};
    // A 100x50 button 20 units in from the bottom-right corner.
    RectTransform& corner = ue.Widget(root, "Corner", {1, 0}, {1, 0}, {-20, 20}, {100, 50});
    corner.pivot = {1, 0};
    // Inside the panel: the left half of it.
    RectTransform& half = ue.Widget(panel.transform(), "Half", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
    ue.ui().LayoutAll();

    Vec2 size = canvas.size();
    float s = canvas.scaleFactor();
    EXPECT_EQ(panel.rect().size(), size - Vec2(40, 40));
    EXPECT_EQ(panel.transform().localPosition(), Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(bar.rect().width, size.x);
    EXPECT_FLOAT_EQ(bar.transform().localPosition().y, size.y / 2);  // pivot on the top edge
    EXPECT_EQ(half.rect().size(), Vec2((size.x - 40) / 2, size.y - 40));
    EXPECT_FLOAT_EQ(half.transform().localPosition().x, -(size.x - 40) / 4);

    // Overlay canvases are in screen pixels: the corner's bottom-right is 20 units in, scaled.
    auto c = corner.GetWorldCorners();
    EXPECT_NEAR(c[3].x, shape.width - 20 * s, 1e-2f);
    EXPECT_NEAR(c[3].y, 20 * s, 1e-2f);
    auto top = bar.GetWorldCorners();
    EXPECT_NEAR(top[1].y, float(shape.height), 1e-2f);
    EXPECT_NEAR(top[2].x - top[1].x, float(shape.width), 1e-2f);
  }
}

TEST(UiLayout, OffsetsAndEdgeHelpersAgreeWithTheFields) {
  UiEngine ue;
  Canvas& canvas = ue.MakeCanvas();
  RectTransform& r = ue.Widget(canvas.transform(), "R", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  ue.ui().LayoutAll();
  r.SetOffsetMin({10, 20});
  r.SetOffsetMax({-30, -40});
  EXPECT_EQ(r.rect().size(), Vec2(720 - 40, 1280 - 60));
  EXPECT_EQ(r.offsetMin(), Vec2(10, 20));
  EXPECT_EQ(r.offsetMax(), Vec2(-30, -40));
  // The pivot moved to the middle of the inset rectangle, in canvas space.
  EXPECT_EQ(r.transform().localPosition(), Vec3(-10, -10, 0));

  r.SetInsetAndSizeFromParentEdge(RectEdge::Left, 15, 200);
  EXPECT_EQ(r.anchorMin.x, 0);
  EXPECT_EQ(r.anchorMax.x, 0);
  auto corners = r.GetLocalCorners();
  EXPECT_FLOAT_EQ(r.transform().localPosition().x + corners[0].x, -360 + 15);
  EXPECT_FLOAT_EQ(r.rect().width, 200);
  r.SetSizeWithCurrentAnchors(RectAxis::Vertical, 300);
  EXPECT_FLOAT_EQ(r.rect().height, 300);
}

// The Transform keeps its own rotation, scale and depth; layout only writes local x and y.
TEST(UiLayout, LayoutLeavesDepthRotationAndScaleToTheTransform) {
  UiEngine ue;
  Canvas& canvas = ue.MakeCanvas();
  RectTransform& r = ue.Box(canvas.transform(), "R", {50, 60}, {10, 10});
  r.transform().SetLocalPosition({0, 0, -25});
  r.transform().SetLocalEulerAngles({0, 0, 30});
  r.transform().SetLocalScale({2, 2, 2});
  ue.ui().LayoutAll();
  EXPECT_EQ(r.transform().localPosition(), Vec3(50, 60, -25));
  EXPECT_NEAR(r.transform().localEulerAngles().z, 30, 1e-3f);
  uint64_t stamp = r.transform().changeStamp();
  ue.ui().LayoutAll();
  EXPECT_EQ(r.transform().changeStamp(), stamp) << "an unchanged layout must not touch the transform";
}

// A camera canvas fills the orthographic camera's view exactly, facing it.
TEST(UiLayout, CameraCanvasFillsTheCameraView) {
  for (const auto& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    UiEngine ue(shape.width, shape.height);
    Camera& cam = ue.MakeUiCamera(8, {3, 4, -50});
    Canvas& canvas = ue.MakeCanvas("Canvas", RenderMode::ScreenSpaceCamera, 0.5f);
    canvas.planeDistance = 20;
    RectTransform& corner = ue.Widget(canvas.transform(), "Corner", {1, 1}, {1, 1}, {0, 0}, {10, 10});
    corner.pivot = {1, 1};
    ue.ui().LayoutAll();
    EXPECT_EQ(canvas.camera(), &cam);
    EXPECT_NEAR(canvas.transform().position().z, -30, 1e-4f);
    // The top-right corner of the canvas is the top-right pixel of the screen.
    auto c = corner.GetWorldCorners();
    Vec3 screen = cam.WorldToScreenPoint(c[2]);
    EXPECT_NEAR(screen.x, float(shape.width), 0.05f);
    EXPECT_NEAR(screen.y, float(shape.height), 0.05f);
    EXPECT_NEAR(screen.z, 20, 1e-3f);
    // And the conversion back lands on the same local point.
    Vec2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(corner, {screen.x - 1, screen.y - 1}, &cam, local));
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(corner, {screen.x - 1, screen.y - 1}, &cam));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(corner, {screen.x / 2, screen.y / 2}, &cam));
  }
}

TEST(UiLayout, ScreenPointToLocalPointFollowsRotatedRectangles) {
  UiEngine ue;
  Canvas& canvas = ue.MakeCanvas();
  RectTransform& r = ue.Box(canvas.transform(), "R", {0, 0}, {200, 100});
  r.transform().SetLocalEulerAngles({0, 0, 90});
  ue.ui().LayoutAll();
  // Turned a quarter: its long side now runs up the screen.
  Vec2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(r, {360, 640 + 90}, nullptr, local));
  EXPECT_NEAR(std::abs(local.x), 90, 1e-3f);
  EXPECT_NEAR(local.y, 0, 1e-3f);
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(r, {360, 640 + 90}, nullptr));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(r, {360 + 90, 640}, nullptr));
}

}  // namespace
}  // namespace engine::uitest
