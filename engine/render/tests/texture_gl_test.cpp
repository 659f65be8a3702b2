// Textures drawn by OpenGL in a window (the suite runs this under Xvfb).
#include <SDL.h>

#include <memory>

#include "engine/app/window.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "fixture.h"

namespace engine::testing {
namespace {

constexpr int kSize = 200;

TEST(TextureInAWindow, AnAlphaImageDrawsAsWhiteWithItsAlpha) {
  // The same coverage ramp as a one-byte Alpha8 image (left) and as white RGBA (right), both
  // blended over black by the interface shader: every pixel must come out the same.
  ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
  {
    auto window = Window::Open("texture test", kSize, kSize);
    ASSERT_TRUE(window) << "no display: run the test under xvfb-run";
    Engine engine(3);
    Screen& screen = engine.Get<Screen>();
    screen.width = window->pixelWidth();
    screen.height = window->pixelHeight();
    InstallContent(engine, {ContentDir()});
    EngineSetup setup;
    setup.headless = false;
    setup.screenWidth = screen.width;
    setup.screenHeight = screen.height;
    InstallRender(engine, setup);

    const uint8_t ramp[] = {0, 60, 130, 255};
    auto alpha = std::make_shared<Texture>(4, 1, Color::Clear(), TextureFormat::Alpha8);
    auto rgba = std::make_shared<Texture>(4, 1);
    for (int x = 0; x < 4; ++x) {
      alpha->SetPixel(x, 0, Color(0.2f, 0.4f, 0.6f, ramp[x] / 255.0f));  // the colour is not kept
      rgba->SetPixel(x, 0, Color(1, 1, 1, ramp[x] / 255.0f));
    }
    ASSERT_EQ(alpha->pixels().size(), 4u) << "one byte a pixel";
    auto shader = engine.Get<Resources>().Load<Shader>("Shaders/UI");
    ASSERT_TRUE(shader);
    SceneObject& eye = engine.scene().CreateObject("Eye");
    eye.transform().SetLocalPosition({0, 0, -5});
    Camera* cam = eye.AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 1;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    for (auto [texture, x] : {std::pair{alpha, -0.5f}, std::pair{rgba, 0.5f}}) {
      SceneObject& quad = engine.scene().CreateObject("Quad");
      quad.transform().SetLocalPosition({x, 0, 0});
      quad.transform().SetLocalScale({0.9f, 1.8f, 1});
      quad.AddComponent<MeshFilter>()->shape = MeshShape::Quad;
      auto material = std::make_shared<Material>(shader);
      texture->filter = FilterMode::Point;
      material->SetMainTexture(texture);
      MeshRenderer* r = quad.AddComponent<MeshRenderer>();
      r->castShadows = false;
      r->SetSharedMaterial(material);
    }
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    for (int i = 0; i < 2; ++i) {
      engine.Frame(1.0 / 60);
      ASSERT_TRUE(window->ReadPixels(pixels, w, h));
      window->Swap();
    }
    auto at = [&](int x, int y, int c) { return int(pixels[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)]); };
    int darkest = 255, brightest = 0;
    for (int i = 0; i < 4; ++i) {
      // The middle of texel i, in each quad (the quads are w / 2 apart).
      const int x = int(float(w) * (0.25f + (float(i) - 1.5f) * 0.9f / 8.0f)), y = h / 2;
      for (int c = 0; c < 3; ++c) EXPECT_EQ(at(x, y, c), at(x + w / 2, y, c)) << "texel " << i << " channel " << c;
      EXPECT_EQ(at(x, y, 0), at(x, y, 2)) << "white, not the colour given";
      darkest = std::min(darkest, at(x, y, 0));
      brightest = std::max(brightest, at(x, y, 0));
    }
    EXPECT_LT(darkest, 5) << "coverage 0 leaves the black";
    EXPECT_GT(brightest, 250) << "full coverage is white";
  }
  SDL_Quit();
}

}  // namespace
}  // namespace engine::testing
