// Outlines drawn by OpenGL in a window (the suite runs this under Xvfb): the edge of an object on
// the outline layer, its width and colour, nothing elsewhere, and after a disable and enable; the
// glow outline beside it.

#include <memory>

#include "engine/content/resources.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "engine/render/shader.h"
#include "window_fixture.h"

namespace engine::testing {
namespace {

constexpr int kSize = 240;
constexpr float kHalfView = 6;  // 20 pixels a world unit
const Color kGrey{0.5f, 0.5f, 0.5f, 1};

struct Rgb {
  int r, g, b;
};

class OutlineInAWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    we_ = std::make_unique<WindowEngine>("outline test", kSize);
    ASSERT_TRUE(we_->window) << "no display: run the test under xvfb-run";
    engine_ = we_->engine.get();
    cam_ = &we_->Eye({0, 0, -10}, {0, 0, 0}, kHalfView, kGrey);
    // A box 4 units wide (pixels 80 to 160) on the outline layer, and one beside it that is not.
    Box("Marked", {0, 0, 0}, kOutlineLayer);
    Box("Plain", {0, 4.5f, 0}, 0);
  }
  void TearDown() override { we_.reset(); }

  void Box(const char* name, Vec3 at, int layer) {
    SceneObject& b = engine_->scene().CreateObject(name);
    b.SetLayer(layer);
    b.transform().SetLocalPosition(at);
    MeshFilter* f = b.AddComponent<MeshFilter>();
    f->shape = MeshShape::Box;
    f->size = {4, 2, 1};
    f->color = {0.1f, 0.1f, 0.8f, 1};
    b.AddComponent<MeshRenderer>()->castShadows = false;
  }
  std::shared_ptr<Shader> Load(const char* path) { return engine_->Get<Resources>().Load<Shader>(path); }
  PostEffectOutline& Outline(int width, Color color) {
    auto* o = cam_->object().AddComponent<PostEffectOutline>();
    o->simpleShader.ptr = Load("Shaders/OutlineMask");
    o->postOutlineShader.ptr = Load("Shaders/PostOutline");
    o->outlineColor = color;
    o->outlineWidth = width;
    o->outlineAlpha = 1;
    // Components made from code start enabled: enable again now that the shaders are set.
    o->SetEnabled(false);
    o->SetEnabled(true);
    return *o;
  }
  void Draw() {
    for (int i = 0; i < 3; ++i) {
      engine_->Frame(1.0 / 60);
      ASSERT_TRUE(we_->window->ReadPixels(rgba_, width_, height_));
      we_->window->Swap();
    }
  }
  // The pixel at column x of row y (from the top).
  Rgb At(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return {rgba_[i], rgba_[i + 1], rgba_[i + 2]};
  }
  static bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12; }
  // Pixels of the colour in a run right of the marked box's right edge (column 160), on row y.
  int RunRightOfBox(Rgb colour, int y = kSize / 2) const {
    int n = 0;
    while (160 + n < width_ && Near(At(160 + n, y), colour)) ++n;
    return n;
  }
  int Count(Rgb colour) const {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += Near(At(x, y), colour);
    return n;
  }

  std::unique_ptr<WindowEngine> we_;
  Engine* engine_ = nullptr;
  Camera* cam_ = nullptr;
  std::vector<uint8_t> rgba_;
  int width_ = 0, height_ = 0;
};

const Rgb kGreen{0, 255, 0};
const Rgb kBackground{128, 128, 128};

TEST_F(OutlineInAWindow, AnOutlinedObjectShowsAnEdgeOfTheGivenWidthAndColourAndNothingElsewhere) {
  PostEffectOutline& o = Outline(1, {0, 1, 0, 1});
  for (int width : {3, 4, 5}) {
    SCOPED_TRACE(width);
    o.outlineWidth = width;
    Draw();
    EXPECT_EQ(RunRightOfBox(kGreen), width);
    EXPECT_TRUE(Near(At(160 + width + 1, kSize / 2), kBackground));
    EXPECT_FALSE(Near(At(120, kSize / 2), kGreen)) << "the object itself is not painted";
    // Green only round the marked box: its rim (4 x 2 units, 80 x 40 pixels) and no more.
    const int green = Count(kGreen);
    EXPECT_GT(green, 2 * (80 + 40) * width - 8 * width * width);
    EXPECT_LE(green, 2 * (80 + 40) * width + 4 * width * width);
    // Above the plain box (rows 10 to 50 from the top: y 4.5 +- 1): no outline.
    for (int x = 70; x < 170; x += 3) EXPECT_FALSE(Near(At(x, 30), kGreen)) << x;
  }
}

TEST_F(OutlineInAWindow, TheOutlineComesBackAfterADisableAndEnable) {
  PostEffectOutline& o = Outline(3, {1, 0, 0, 1});
  Draw();
  ASSERT_EQ(RunRightOfBox({255, 0, 0}), 3);
  o.SetEnabled(false);
  Draw();
  EXPECT_EQ(Count({255, 0, 0}), 0) << "disabled: no outline";
  EXPECT_FALSE(o.mRT) << "its texture is handed back";
  o.SetEnabled(true);
  Draw();
  EXPECT_TRUE(o.mRT);
  EXPECT_EQ(RunRightOfBox({255, 0, 0}), 3);
  // Off the layer, the object has no outline (the effect then passes the picture on).
  engine_->scene().Find("Marked")->SetLayer(0);
  Draw();
  EXPECT_EQ(Count({255, 0, 0}), 0);
  EXPECT_TRUE(Near(At(161, kSize / 2), kBackground));
}

TEST_F(OutlineInAWindow, AHalfAlphaOutlineMixesItsColourWithThePicture) {
  Outline(3, {0, 1, 0, 1}).outlineAlpha = 0.5f;
  Draw();
  EXPECT_TRUE(Near(At(161, kSize / 2), {64, 191, 64}));
}

TEST_F(OutlineInAWindow, TheGlowOutlineColoursAroundTheObjectOnly) {
  auto* x = cam_->object().AddComponent<OutlinePostEffectX>();
  x->shader.ptr = Load("Shaders/OutlineX");
  x->outlineShader.ptr = Load("Shaders/OutlineMask");
  x->outlineColor = {1, 0, 1, 1};
  x->samplerScale = 0.01f;
  x->iteration = 1;
  Draw();
  ASSERT_TRUE(x->additionalCam);
  EXPECT_EQ(x->additionalCam->object().name(), "additionalCam");
  const Rgb beside = At(162, kSize / 2), inside = At(120, kSize / 2), far = At(230, kSize / 2);
  EXPECT_GT(beside.r, 160) << "magenta glow just outside";
  EXPECT_LT(beside.g, 100);
  EXPECT_TRUE(Near(far, kBackground)) << "far from the object the picture is as it was";
  EXPECT_LT(inside.r, 60) << "the object keeps its own colour";
}

TEST_F(OutlineInAWindow, WithoutItsShaderTheGlowEffectShowsThePlainPicture) {
  auto* x = cam_->object().AddComponent<OutlinePostEffectX>();
  x->outlineShader.ptr = Load("Shaders/OutlineMask");
  Draw();
  EXPECT_EQ(x->_Material(), nullptr);
  EXPECT_TRUE(Near(At(162, kSize / 2), kBackground));
}

}  // namespace
}  // namespace engine::testing
