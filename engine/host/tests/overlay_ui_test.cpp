// The shipped overlay template, built from the real interface components over a game screen:
// it must build cleanly, cover the game while an advertisement shows, and its skip button must
// send the skipped callback when tapped through the event system.
#include <filesystem>

#include "engine/content/template.h"
#include "engine/core/input.h"
#include "engine/render/module.h"
#include "engine/ui/module.h"
#include "engine/ui/rect_transform.h"
#include "host_fixture.h"

#ifndef LOCKUP_GENERATED_DIR
// Lets the file compile when the build does not define the folder. HaveGeneratedContent decides at
// run time whether the tests can run.
#define LOCKUP_GENERATED_DIR ""
#endif

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

// A full-screen button of the game that says Hello to Platform when tapped.
const char* kGameScreen = R"({
  "name": "GameCanvas",
  "components": [
    {"type": "RectTransform"},
    {"type": "Canvas", "renderMode": "ScreenSpaceOverlay"},
    {"type": "CanvasScaler", "referenceResolution": [720, 1280]}
  ],
  "children": [{"name": "Everything", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Image", "sprite": "white"},
    {"type": "Button", "onClick": [{"target": {"ref": "Everything"}, "component": "GameButton", "method": "Tapped"}]},
    {"type": "GameButton"}
  ]}]
})";

// The button in kGameScreen names this component and its Tapped method as strings, so both must be
// registered under those names before the template is built.
struct GameButton : Component {
  LOCKUP_COMPONENT(GameButton)
 public:
  int taps = 0;
  void Tapped() { ++taps; }
};

// Like HostEngine, but with rendering, the real interface components and the shipped content.
// Label is not registered here, as the overlay is to use the real Text.
struct UiHostEngine {
  UiHostEngine() : engine(9) {
    std::string cfg = kTestConfig;
    // Points the test configuration at the shipped overlay. If the name in kTestConfig changes,
    // find fails and replace throws.
    cfg.replace(cfg.find("Engine/TestOverlay"), std::string("Engine/TestOverlay").size(), "Engine/HostOverlay");
    config.Write("Engine/Host.json", cfg);
    config.Write("Game/Screen.template.json", kGameScreen);
    Receiver::heard = &heard;
    // LOCKUP_CONTENT must be set, since a path cannot be built from null; the tests check
    // HaveGeneratedContent first. The shipped content has an Engine/Host too, but the tests count
    // on the one written above.
    InstallContent(engine, {config.path(), fs::path(std::getenv("LOCKUP_CONTENT")), fs::path(LOCKUP_GENERATED_DIR)});
    EngineSetup setup;
    setup.host = "desktop";
    setup.dataDir = data.path();
    InstallRender(engine, setup);
    InstallUI(engine, setup);
    InstallHost(engine, setup);
    TypeRegistry& r = engine.Get<TypeRegistry>();
    r.Register<Receiver>().Method("AdWatched", &Receiver::AdWatched).Method("AdSkipped", &Receiver::AdSkipped);
    r.Register<GameButton>().Method("Tapped", &GameButton::Tapped);
    engine.scene().CreateObject("Platform").AddComponent<Receiver>();
  }
  ~UiHostEngine() { Receiver::heard = nullptr; }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
  }
  // Press and release go into separate frames, so a tap takes two steps and the click comes in the
  // second.
  void Tap(Vec2 at) {
    engine.Get<Input>().Push({PointerPhase::Down, 0, at});
    Step();
    engine.Get<Input>().Push({PointerPhase::Up, 0, at});
    Step();
  }
  // Takes the midpoint of two opposite corners: (100, 200) and (300, 260) give (200, 230). The
  // object needs a RectTransform.
  static Vec2 Centre(SceneObject& o) {
    auto c = o.GetComponent<RectTransform>()->GetWorldCorners();  // overlay canvases: world is screen pixels
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  TempDir config, data;
  std::vector<std::string> heard;
  Engine engine;
};

// The atlas file stands for the whole generated folder; the fonts are not checked separately.
bool HaveGeneratedContent() {
  return std::getenv("LOCKUP_CONTENT") && fs::exists(fs::path(LOCKUP_GENERATED_DIR) / "UI/Atlas.json");
}

TEST(HostOverlayUi, TemplateBuildsWithTheInterfaceComponents) {
  if (!HaveGeneratedContent()) GTEST_SKIP() << "needs the content and the generated atlas and fonts";
  UiHostEngine h;
  auto tpl = h.engine.Get<Resources>().Load<Template>("Engine/HostOverlay");
  ASSERT_TRUE(tpl);
  // Collects the template's problems as a list instead of stopping at the first, and none is
  // accepted.
  auto errors = CheckTemplate(h.engine, *tpl);
  EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST(HostOverlayUi, AdCoversTheGameAndItsSkipButtonSkips) {
  if (!HaveGeneratedContent()) GTEST_SKIP() << "needs the content and the generated atlas and fonts";
  UiHostEngine h;
  SceneObject* game = Instantiate(h.engine.scene(), *h.engine.Get<Resources>().Load<Template>("Game/Screen"));
  ASSERT_TRUE(game);
  auto* button = game->FindChild("Everything")->GetComponent<GameButton>();
  // The centre of the 720 by 1280 reference screen, covered by the game's button and, later, by
  // the advertisement away from its skip button.
  const Vec2 middle{360, 640};
  h.Step();
  h.Tap(middle);
  ASSERT_EQ(button->taps, 1);  // the game's screen takes taps

  // Starts before the overlay is built, so the check at the end also covers warnings from building
  // it.
  LogCapture log;
  DesktopHost& host = *FindDesktopHost(h.engine);
  host.Call("showReward");
  ASSERT_TRUE(host.overlayObject()) << (log.lines.empty() ? "" : log.lines[0]);
  h.Step();
  h.Tap(middle);
  EXPECT_EQ(button->taps, 1);  // the advertisement covers it
  // The tap in the middle must not count as a skip either.
  EXPECT_TRUE(h.heard.empty());

  SceneObject* skip = host.overlayObject()->FindChild("Ad/Skip");
  // Checks the whole chain of parents: the button can be tapped only if the "Ad" object above it
  // is active too.
  ASSERT_TRUE(skip && skip->activeInHierarchy());
  h.Tap(UiHostEngine::Centre(*skip));
  EXPECT_EQ(host.adShowing(), "");
  // The release was handled in the frame that just ran, so the skipped callback is still in the
  // queue.
  EXPECT_TRUE(h.heard.empty());
  h.Step();  // the callback arrives the frame after the tap
  ASSERT_EQ(h.heard.size(), 1u);
  // Cuts off the frame number: "AdSkipped:video @9" becomes "AdSkipped:video".
  EXPECT_EQ(h.heard[0].substr(0, h.heard[0].find(' ')), "AdSkipped:video");
  h.Tap(middle);
  EXPECT_EQ(button->taps, 2);  // uncovered again
  EXPECT_TRUE(log.lines.empty()) << log.lines[0];
}

}  // namespace
}  // namespace engine::testing
