#pragma once
// Test helpers for the interface: an engine with content, rendering (headless) and the UI
// installed on a screen of a chosen size, a scratch content folder, and quick widget builders.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/testing/support.h"
#include "engine/core/scene.h"
#include "engine/core/setup.h"
#include "engine/render/camera.h"
#include "engine/physics/module.h"
#include "engine/render/module.h"
#include "engine/tween/module.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/module.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

#ifndef LOCKUP_TEST_CONTENT
#define LOCKUP_TEST_CONTENT "content"
#endif
#ifndef LOCKUP_TEST_FONT_DIR
#define LOCKUP_TEST_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace engine::uitest {

class TempDir : public testing::TempDir {
 public:
  // Copies the DejaVu fonts in as Fonts/DejaVuSans(.ttf) and Fonts/DejaVuSans-Bold.
  void AddFonts() const {
    std::filesystem::create_directories(path() / "Fonts");
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
      std::filesystem::copy_file(std::filesystem::path(LOCKUP_TEST_FONT_DIR) / f, path() / "Fonts" / f,
                                 std::filesystem::copy_options::overwrite_existing);
  }
  // A small atlas: UI/Atlas.json and a 64x64 PNG with the named sprites.
  void AddAtlas() const;
};

using testing::LogCapture;

struct UiEngine {
  // projectContent adds the project's content behind the scratch folder (the built-in shaders);
  // validator tests leave it out so that only the scratch content is checked.
  explicit UiEngine(int width = 720, int height = 1280, bool withAtlas = false, bool withFonts = false,
                    bool projectContent = true)
      : engine(3) {
    if (withAtlas) dir.AddAtlas();
    if (withFonts) dir.AddFonts();
    Screen& s = engine.Get<Screen>();
    s.width = width;
    s.height = height;
    EngineSetup setup;
    setup.headless = true;
    setup.screenWidth = width;
    setup.screenHeight = height;
    std::vector<std::filesystem::path> roots{dir.path()};
    if (projectContent) roots.push_back(LOCKUP_TEST_CONTENT);
    InstallContent(engine, roots);
    InstallTween(engine, setup);
    InstallPhysics(engine, setup);
    InstallRender(engine, setup);
    InstallUI(engine, setup);
  }
  Scene& scene() { return engine.scene(); }
  UiSystem& ui() { return engine.Get<UiSystem>(); }
  TypeRegistry& registry() { return engine.Get<TypeRegistry>(); }
  void SetScreen(int w, int h) {
    engine.Get<Screen>().width = w;
    engine.Get<Screen>().height = h;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Frame(1.0 / 60.0);
  }

  // A canvas filling the screen: overlay, or filmed by an orthographic "UICamera".
  Canvas& MakeCanvas(const std::string& name = "Canvas", RenderMode mode = RenderMode::ScreenSpaceOverlay,
                     float match = 0, int sortingOrder = 0) {
    SceneObject& o = scene().CreateObject(name);
    o.AddComponent<RectTransform>();
    Canvas* c = o.AddComponent<Canvas>();
    c->renderMode = mode;
    c->sortingOrder = sortingOrder;
    CanvasScaler* s = o.AddComponent<CanvasScaler>();
    s->matchWidthOrHeight = match;
    return *c;
  }
  Camera& MakeUiCamera(float orthoSize = 10, Vec3 position = {0, 0, -50}) {
    SceneObject& o = scene().CreateObject("UICamera");
    o.transform().SetPosition(position);
    Camera* cam = o.AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = orthoSize;
    cam->clearFlags = CameraClearFlags::Depth;
    return *cam;
  }
  // A widget with a RectTransform (and an Image unless image=false).
  RectTransform& Widget(Transform& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos,
                        Vec2 size, bool image = true) {
    SceneObject& o = scene().CreateObject(name, &parent);
    RectTransform* rt = o.AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    if (image) o.AddComponent<Image>();
    return *rt;
  }
  RectTransform& Box(Transform& parent, const std::string& name, Vec2 pos, Vec2 size, bool image = true) {
    return Widget(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size, image);
  }

  TempDir dir;
  Engine engine;
};

}  // namespace engine::uitest
