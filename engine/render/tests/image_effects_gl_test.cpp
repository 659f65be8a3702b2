// The camera utilities drawn by OpenGL in a window (under Xvfb): the mirrored picture and its
// undoing on the next frame, and the blurred picture behind a pop-up.

#include <memory>

#include "engine/content/resources.h"
#include "engine/render/image_effects.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "window_fixture.h"

namespace engine::testing {
namespace {

// The view is 12 units across, so a unit is 20 pixels and world x lands on pixel 120 + 20x.
constexpr int kSize = 240;

class EffectsInAWindow : public ::testing::Test {
 protected:
  // A failed ASSERT here makes the test framework skip the test's body, so the tests may use the
  // window, engine_ and cam_ unchecked.
  void SetUp() override {
    we_ = std::make_unique<WindowEngine>("effects test", kSize);
    ASSERT_TRUE(we_->window) << "no display: run the test under xvfb-run";
    engine_ = we_->engine.get();
    cam_ = &we_->Eye({0, 0, -10}, {0, 0, 0}, 6, {0, 0, 0, 1});
    // A white box on the left half: x from -6 to -1 (pixels 0 to 100).
    SceneObject& b = engine_->scene().CreateObject("Box");
    b.transform().SetLocalPosition({-3.5f, 0, 0});
    MeshFilter* f = b.AddComponent<MeshFilter>();
    f->shape = MeshShape::Box;
    f->size = {5, 12, 1};
    f->color = {1, 1, 1, 1};
    b.AddComponent<MeshRenderer>()->castShadows = false;
  }
  // Destroys the engine with its window; engine_ and cam_ point into it and are dead from here on.
  void TearDown() override { we_.reset(); }
  // Pixels are read before the swap, since the back buffer's contents are undefined after it.
  // rgba_ keeps the last frame drawn.
  void Draw(int frames = 2) {
    for (int i = 0; i < frames; ++i) {
      engine_->Frame(1.0 / 60);
      ASSERT_TRUE(we_->window->ReadPixels(rgba_, width_, height_));
      we_->window->Swap();
    }
  }
  // Needs a Draw() first, as the buffer starts empty. The box fills the view's height, so the
  // middle row stands for the others.
  int Red(int x, int y = kSize / 2) const { return rgba_[(size_t(y) * size_t(width_) + size_t(x)) * 4]; }

  std::unique_ptr<WindowEngine> we_;
  Engine* engine_ = nullptr;
  Camera* cam_ = nullptr;
  std::vector<uint8_t> rgba_;
  int width_ = 0, height_ = 0;
};

TEST_F(EffectsInAWindow, FlipCameraMirrorsThePictureAndEnableFalseRestoresItOnTheNextFrame) {
  auto* flip = cam_->object().AddComponent<FlipCamera>();
  Draw();
  // Pixel 40 is x -4, inside the box, and its mirror image x 4 is pixel 200. The brightness is
  // measured because lighting decides how white the box comes out.
  const int box = Red(40);
  ASSERT_GT(box, 60) << "the box on the left";
  ASSERT_LT(Red(200), 5);
  flip->Enable(true);
  Draw();
  EXPECT_LT(Red(40), 5) << "mirrored: the left is empty";
  EXPECT_NEAR(Red(200), box, 3) << "and the box, its faces kept by the inverted culling, is on the right";
  flip->Enable(false);
  // A single frame, as the usual two would hide a mirrored picture left over in the first.
  Draw(1);
  EXPECT_NEAR(Red(40), box, 3) << "the very next frame is unmirrored";
  EXPECT_LT(Red(200), 5);
}

TEST_F(EffectsInAWindow, MyBlurSoftensTheEdgesOfThePictureBehindAPopUp) {
  Draw();
  // Pixel 20 is well inside the box, while 98 and 102 lie two pixels either side of its edge.
  const int box = Red(20);
  ASSERT_GT(box, 60);
  ASSERT_NEAR(Red(98), box, 3);
  ASSERT_LT(Red(102), 3) << "a sharp edge at pixel 100";
  auto* blur = cam_->object().AddComponent<MyBlur>();
  blur->blurShader.ptr = engine_->Get<Resources>().Load<Shader>("Shaders/MyBlur");
  blur->downSample = 4;
  Draw();
  EXPECT_LT(Red(98), box - 8);
  EXPECT_GT(Red(102), 8) << "the edge is smeared across it";
  EXPECT_NEAR(Red(20), box, 3) << "inside, the picture keeps its colour";
  EXPECT_LT(Red(220), 3);
  // The component stays attached and enabled, so the sharp edge has to come back through the
  // effect itself.
  blur->downSample = 0;
  Draw();
  EXPECT_NEAR(Red(98), box, 3) << "a down-sampling below 1 passes the picture unchanged";
  EXPECT_LT(Red(102), 3);
}

}  // namespace
}  // namespace engine::testing
