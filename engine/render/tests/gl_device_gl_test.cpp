// The OpenGL device in a window (the suite runs this under Xvfb): a skinnable pass draws meshes
// with and without bones through one program, each where its own matrices put it.

#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <algorithm>
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/device.h"
#include "engine/render/render_system.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "window_fixture.h"

namespace engine::testing {
namespace {

constexpr int kSize = 160;
constexpr float kHalfView = 6;  // world units from the centre to the window's edge

class DeviceInAWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    we_ = std::make_unique<WindowEngine>("device test", kSize, 5);
    ASSERT_TRUE(we_->window) << "no display: run the test under xvfb-run";
    window_ = we_->window.get();
    engine_ = we_->engine.get();
    ASSERT_FALSE(engine_->Get<RenderSystem>().headless());
    // Straight down on the ground plane: +x right, +z up the window.
    we_->Eye({0, 10, 0}, {90, 0, 0}, kHalfView, {0, 0, 0, 1});
  }
  void TearDown() override { we_.reset(); }

  // Draws a frame; the program the last draw used.
  GLint Draw() {
    engine_->Frame(1.0 / 60);
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_TRUE(window_->ReadPixels(rgba_, width_, height_));
    window_->Swap();
    return program;
  }
  // How bright the ground is at a point (0 where nothing is drawn).
  int At(float x, float z) const {
    const int px = int((x / kHalfView * 0.5f + 0.5f) * float(width_));
    const int fromBottom = int((z / kHalfView * 0.5f + 0.5f) * float(height_));
    const size_t i = (size_t(height_ - 1 - fromBottom) * size_t(width_) + size_t(px)) * 4;
    return rgba_[i] + rgba_[i + 1] + rgba_[i + 2];
  }

  std::unique_ptr<WindowEngine> we_;
  Window* window_ = nullptr;
  Engine* engine_ = nullptr;
  std::vector<uint8_t> rgba_;
  int width_ = 0, height_ = 0;
};

TEST_F(DeviceInAWindow, MeshesWithAndWithoutBonesShareTheSkinnableProgramAndLandWhereTheyBelong) {
  // A plain box on the left, at its object's transform.
  SceneObject& crate = engine_->scene().CreateObject("Crate");
  crate.transform().SetLocalPosition({-3, 0, 2});
  MeshFilter* f = crate.AddComponent<MeshFilter>();
  f->shape = MeshShape::Box;
  f->size = {2, 0.5f, 2};
  crate.AddComponent<MeshRenderer>()->castShadows = false;
  const GLint plain = Draw();
  ASSERT_NE(plain, 0);
  EXPECT_GT(At(-3, 2), 0) << "the box at its transform";
  EXPECT_EQ(At(0, 0), 0) << "not at the origin";
  EXPECT_EQ(At(3, -2), 0);

  // A skinned box on the right, moved there by its bone alone.
  engine_->scene().Destroy(&crate);
  SceneObject& bone = engine_->scene().CreateObject("Bone");
  bone.transform().SetLocalPosition({3, 0, -2});
  SceneObject& body = engine_->scene().CreateObject("Body");
  auto* skin = body.AddComponent<SkinnedMeshRenderer>();
  skin->bones = {&bone};
  PrimitivePart part;
  part.size = {2, 0.5f, 2};
  skin->parts = {part};
  Draw();  // the box goes at the end of this frame
  const GLint skinned = Draw();
  EXPECT_EQ(skinned, plain) << "one program for both kinds of mesh";
  EXPECT_GT(At(3, -2), 0) << "the skinned box at its bone";
  EXPECT_EQ(At(-3, 2), 0) << "the plain box is gone";
  EXPECT_EQ(At(0, 0), 0);
}

TEST_F(DeviceInAWindow, HeldUniformsAndBindingsAreNotSentAgainAndThePictureIsTheSame) {
  // A row of boxes of two colours: the shared light, camera and material values repeat per draw.
  std::vector<SceneObject*> boxes;
  for (int i = 0; i < 6; ++i) {
    SceneObject& box = engine_->scene().CreateObject("Box");
    box.transform().SetLocalPosition({-4.5f + 1.8f * float(i), 0, float(i % 2) * 2 - 1});
    MeshFilter* f = box.AddComponent<MeshFilter>();
    f->shape = MeshShape::Box;
    f->size = {1, 0.5f, 1};
    f->color = i % 2 ? Color(0.9f, 0.3f, 0.2f, 1) : Color(0.2f, 0.5f, 0.9f, 1);
    box.AddComponent<MeshRenderer>();
    boxes.push_back(&box);
  }
  GpuDevice& device = engine_->Get<RenderSystem>().device();
  Draw();  // programs built, meshes uploaded
  device.SetStateCache(false);
  Draw();
  const DeviceCounters everything = engine_->Get<RenderSystem>().stats().device;
  const std::vector<uint8_t> sentAll = rgba_;
  device.SetStateCache(true);
  Draw();
  const DeviceCounters cached = engine_->Get<RenderSystem>().stats().device;
  EXPECT_EQ(rgba_, sentAll) << "the same picture";
  EXPECT_EQ(cached.drawCalls, everything.drawCalls);
  EXPECT_GT(everything.uniformRepeats, 0);
  EXPECT_EQ(cached.uniformRepeats, 0);
  EXPECT_EQ(cached.textureRepeats, 0);
  EXPECT_EQ(cached.uniformSets, everything.uniformSets) << "the same values asked for";
  EXPECT_LE(cached.apiCalls, everything.apiCalls - everything.uniformRepeats - everything.textureRepeats);

  // A value that changes is still sent: the moved box shows where it went.
  const int before = At(4.5f, -3);
  boxes[5]->transform().SetLocalPosition({4.5f, 0, -3});
  Draw();
  EXPECT_EQ(before, 0);
  EXPECT_GT(At(4.5f, -3), 0);
  EXPECT_EQ(At(4.5f, 1), 0) << "not where it stood";
}

TEST_F(DeviceInAWindow, RowsAnOpaqueInterfaceCoversLaterAreNeitherClearedNorDrawn) {
  // A floor under the whole view: every pixel is one sample of it.
  SceneObject& floor = engine_->scene().CreateObject("Floor");
  MeshFilter* f = floor.AddComponent<MeshFilter>();
  f->shape = MeshShape::Box;
  f->size = {30, 0.5f, 30};
  floor.AddComponent<MeshRenderer>()->castShadows = false;
  RenderSystem& render = engine_->Get<RenderSystem>();
  render.SetCountSamples(true);
  Draw();
  const int64_t whole = render.stats().device.samplesPassed;
  const std::vector<uint8_t> full = rgba_;
  ASSERT_EQ(whole, int64_t(width_) * height_);

  struct Case {
    int bottom, top;
    int64_t drawnRows;  // of the window's height
  };
  const int h = height_;
  for (const Case& c : {Case{40, 0, h - 40}, Case{0, 25, h - 25}, Case{30, 20, h - 50}, Case{h, 0, h}}) {
    Subscription cover = engine_->scheduler().On(Phase::Animation, [&] { render.CoverScreenRows(nullptr, c.bottom, c.top); });
    Draw();
    cover.Dispose();
    EXPECT_EQ(render.stats().device.samplesPassed, c.drawnRows * width_) << c.bottom << " " << c.top;
    // The rows drawn are as they were (rows of rgba_ start at the top).
    const size_t row = size_t(width_) * 4;
    const size_t first = c.drawnRows == h ? 0 : size_t(c.top), last = c.drawnRows == h ? size_t(h) : size_t(h - c.bottom);
    EXPECT_TRUE(std::equal(rgba_.begin() + std::ptrdiff_t(first * row), rgba_.begin() + std::ptrdiff_t(last * row),
                           full.begin() + std::ptrdiff_t(first * row)))
        << c.bottom << " " << c.top;
  }
  // Asked for by nothing, the next frame draws every row again.
  Draw();
  EXPECT_EQ(render.stats().device.samplesPassed, whole);
  render.SetCountSamples(false);
}

}  // namespace
}  // namespace engine::testing
