// The demo scene's interface, booted with every module as the game runs it: the canvas filmed
// by UICamera, buttons bound in content, and hit testing against what is on screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/app.h"
#include "engine/content/scene_manager.h"
#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/testing.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

bool HaveDemoContent() {
  return fs::exists(fs::path(LOCKUP_GENERATED_DIR) / "UI/Atlas.json") &&
         fs::exists(fs::path(LOCKUP_TESTS_CONTENT) / "Scenes/Demo.scene.json");
}

struct Demo {
  explicit Demo(int w, int h) {
    EngineSetup setup;
    setup.contentRoots = {LOCKUP_TESTS_CONTENT, LOCKUP_CONTENT_DIR, LOCKUP_GENERATED_DIR};
    setup.screenWidth = w;
    setup.screenHeight = h;
    engine = CreateEngine(setup, GameDefinition{});
    booted = engine->Get<SceneManager>().LoadSceneNow("Demo");
    engine->Frame(1.0 / 60);
  }
  SceneObject* Find(std::string_view path) { return engine->scene().Find(path); }
  std::unique_ptr<Engine> engine;
  bool booted = false;
};

TEST(UiDemo, PlayButtonWorksOnEveryScreenShape) {
  if (!HaveDemoContent()) GTEST_SKIP() << "needs the demo scene and the generated atlas";
  for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 2340}, std::pair{960, 1280}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Demo d(w, h);
    ASSERT_TRUE(d.booted);
    auto* canvas = d.Find("Canvas")->GetComponent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->camera(), Camera::Find("UICamera"));
    auto* title = d.Find("Canvas/Title")->GetComponent<Text>();
    EXPECT_EQ(title->text, "LOCKUP");
    // Under the button's centre is the button itself (its label takes no hits).
    auto at = engine::ScreenCenterOf(*d.engine, "Canvas/Play");
    ASSERT_TRUE(at);
    auto hits = d.engine->Get<UiSystem>().Raycast(*at);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().object.get(), d.Find("Canvas/Play"));
    EXPECT_TRUE(testing::ClickWidget(*d.engine, "Canvas/Play"));
    EXPECT_EQ(title->text, "GO!");
    // The settings button is switched off in the demo.
    auto* settings = d.Find("Canvas/Settings")->GetComponent<Button>();
    EXPECT_EQ(settings->state(), SelectionState::Disabled);
  }
}

TEST(UiDemo, TheKeyFliesThroughTheCanvasInFrontOfIt) {
  if (!HaveDemoContent()) GTEST_SKIP() << "needs the demo scene and the generated atlas";
  Demo d(720, 1280);
  ASSERT_TRUE(d.booted);
  SceneObject* key = d.Find("Canvas/KeyFlight/Key");
  ASSERT_TRUE(key);
  Vec3 before = key->transform().localPosition();
  for (int i = 0; i < 30; ++i) d.engine->Frame(1.0 / 60);
  Vec3 after = key->transform().localPosition();
  EXPECT_GT(after.x, before.x + 50) << "the animation carries it across";
  // Nearer the UI camera than the canvas plane, so it is drawn over the widgets behind it.
  Camera* cam = Camera::Find("UICamera");
  Transform& canvas = d.Find("Canvas")->transform();
  Vec3 toKey = key->transform().position() - cam->transform().position();
  Vec3 toCanvas = canvas.position() - cam->transform().position();
  EXPECT_LT(glm::dot(toKey, cam->transform().forward()), glm::dot(toCanvas, cam->transform().forward()));
}

}  // namespace
}  // namespace engine
