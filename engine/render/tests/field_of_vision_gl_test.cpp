// Vision fans drawn by OpenGL in a window (the suite runs this under Xvfb): the fan stops at a
// wall on the depth camera's layers, in each blend mode.

#include <cmath>
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/field_of_vision.h"
#include "engine/render/mesh_renderer.h"
#include "window_fixture.h"

namespace engine::testing {
namespace {

constexpr int kSize = 240;
constexpr float kHalfView = 6;  // world units from the centre to the window's edge
constexpr int kWallLayer = 12;

struct Rgb {
  int r, g, b;
};

class FanInAWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    we_ = std::make_unique<WindowEngine>("fan test", kSize);
    ASSERT_TRUE(we_->window) << "no display: run the test under xvfb-run";
    window_ = we_->window.get();
    engine_ = we_->engine.get();
    ASSERT_FALSE(engine_->Get<RenderSystem>().headless());
  }
  void TearDown() override { we_.reset(); }

  // Straight down on the ground plane: +x right, +z up the window.
  void Scene(FieldOfVisionRenderer::BlendMode mode, bool wall) {
    we_->Eye({0, 10, 0}, {90, 0, 0}, kHalfView, {0.5f, 0.5f, 0.5f, 1});
    if (wall) {
      // From x -1.5 to 1.5 across the fan at z 0, through the fan's plane.
      SceneObject& w = engine_->scene().CreateObject("Wall");
      w.SetLayer(kWallLayer);
      w.transform().SetLocalPosition({0, 0, 0});
      MeshFilter* f = w.AddComponent<MeshFilter>();
      f->shape = MeshShape::Box;
      f->size = {3, 1, 0.4f};
      f->color = {0.1f, 0.1f, 0.8f, 1};
      w.AddComponent<MeshRenderer>()->castShadows = false;
    }
    SceneObject& o = engine_->scene().CreateObject("Cone");
    o.transform().SetLocalPosition({0, 0.05f, -4});
    fov_ = o.AddComponent<FieldOfVisionRenderer>();
    fov_->m_Angle = 60;
    fov_->m_Radius = 9;
    fov_->m_CullingMask = 1 << kWallLayer;
    fov_->m_Color = {1, 0, 0, 0.8f};
    fov_->m_BlendMode = mode;
  }

  void Draw() {
    for (int i = 0; i < 3; ++i) {
      engine_->Frame(1.0 / 60);
      ASSERT_TRUE(window_->ReadPixels(rgba_, width_, height_));
      window_->Swap();
    }
  }
  // The colour at a point of the ground.
  Rgb At(float x, float z) const {
    const int px = int(std::lround((x / kHalfView * 0.5f + 0.5f) * float(width_)));
    const int fromBottom = int(std::lround((z / kHalfView * 0.5f + 0.5f) * float(height_)));
    const size_t i = (size_t(height_ - 1 - fromBottom) * size_t(width_) + size_t(px)) * 4;
    return {rgba_[i], rgba_[i + 1], rgba_[i + 2]};
  }

  std::unique_ptr<WindowEngine> we_;
  Window* window_ = nullptr;
  Engine* engine_ = nullptr;
  FieldOfVisionRenderer* fov_ = nullptr;
  std::vector<uint8_t> rgba_;
  int width_ = 0, height_ = 0;
};

bool Grey(const Rgb& c) { return std::abs(c.r - 128) <= 2 && std::abs(c.g - 128) <= 2 && std::abs(c.b - 128) <= 2; }

TEST_F(FanInAWindow, TheConeStopsAtTheWallInEveryBlendMode) {
  using Mode = FieldOfVisionRenderer::BlendMode;
  struct Case {
    Mode mode;
    bool (*lit)(const Rgb&);  // what the fan does to the grey ground
  } cases[] = {
      {Mode::Additive, [](const Rgb& c) { return c.r > 200 && std::abs(c.g - 128) <= 2; }},
      {Mode::Alpha, [](const Rgb& c) { return c.r > 200 && c.g < 50; }},
      {Mode::Multiply, [](const Rgb& c) { return c.r > 110 && c.r < 140 && c.g < 45; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    engine_->scene().Clear();
    Scene(c.mode, true);
    Draw();
    ASSERT_TRUE(fov_->initialized());
    EXPECT_GT(fov_->depthRenders(), 0u);
    const Rgb front = At(0, -2), beside = At(2.8f, 2.5f), behind = At(0, 2.5f), farBehind = At(-0.6f, 4.2f);
    EXPECT_TRUE(c.lit(front)) << "in front of the wall: " << front.r << "," << front.g << "," << front.b;
    EXPECT_TRUE(c.lit(beside)) << "past the wall's end: " << beside.r << "," << beside.g << "," << beside.b;
    EXPECT_TRUE(Grey(behind)) << "behind the wall: " << behind.r << "," << behind.g << "," << behind.b;
    EXPECT_TRUE(Grey(farBehind)) << farBehind.r << "," << farBehind.g << "," << farBehind.b;
    EXPECT_TRUE(Grey(At(5, 0))) << "outside the fan";
    EXPECT_TRUE(Grey(At(0, 5.5f))) << "beyond the radius";
  }
}

TEST_F(FanInAWindow, WithoutAWallTheWholeFanIsDrawnAndOtherLayersDoNotBlock) {
  Scene(FieldOfVisionRenderer::BlendMode::Alpha, false);
  // A box on a layer the depth camera leaves out.
  SceneObject& crate = engine_->scene().CreateObject("Crate");
  crate.transform().SetLocalPosition({0, 0, 0});
  MeshFilter* f = crate.AddComponent<MeshFilter>();
  f->shape = MeshShape::Box;
  f->size = {3, 0.2f, 0.4f};
  crate.AddComponent<MeshRenderer>()->castShadows = false;
  Draw();
  const Rgb behind = At(0, 2.5f);
  EXPECT_TRUE(behind.r > 200 && behind.g < 50) << behind.r << "," << behind.g << "," << behind.b;
  // Opening the cone by its side scale keeps the occlusion where it was.
  fov_->object().transform().SetLocalScale({0.5f, 1, 1});
  Draw();
  EXPECT_TRUE(Grey(At(2.8f, 2.5f))) << "the narrowed fan no longer reaches there";
  const Rgb near = At(1.0f, 2.5f);
  EXPECT_TRUE(near.r > 200 && near.g < 50) << near.r << "," << near.g << "," << near.b;
}

}  // namespace
}  // namespace engine::testing
