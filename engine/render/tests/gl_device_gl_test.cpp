// The OpenGL device in a window (the suite runs this under Xvfb): a skinnable pass draws meshes
// with and without bones through one program, each where its own matrices put it.
#include <SDL.h>

#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <memory>

#include "engine/app/window.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "fixture.h"

namespace engine::testing {
namespace {

constexpr int kSize = 160;
constexpr float kHalfView = 6;  // world units from the centre to the window's edge

class DeviceInAWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    window_ = Window::Open("device test", kSize, kSize);
    ASSERT_TRUE(window_) << "no display: run the test under xvfb-run";
    engine_ = std::make_unique<Engine>(5);
    Screen& screen = engine_->Get<Screen>();
    screen.width = window_->pixelWidth();
    screen.height = window_->pixelHeight();
    InstallContent(*engine_, {ContentDir()});
    EngineSetup setup;
    setup.headless = false;
    setup.screenWidth = screen.width;
    setup.screenHeight = screen.height;
    InstallRender(*engine_, setup);
    ASSERT_FALSE(engine_->Get<RenderSystem>().headless());
    // Straight down on the ground plane: +x right, +z up the window.
    SceneObject& eye = engine_->scene().CreateObject("Eye");
    eye.transform().SetLocalPosition({0, 10, 0});
    eye.transform().SetLocalEulerAngles({90, 0, 0});
    Camera* cam = eye.AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = kHalfView;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
  }
  void TearDown() override {
    engine_.reset();
    window_.reset();
    SDL_Quit();
  }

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

  std::unique_ptr<Window> window_;
  std::unique_ptr<Engine> engine_;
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

}  // namespace
}  // namespace engine::testing
