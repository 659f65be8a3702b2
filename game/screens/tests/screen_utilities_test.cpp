// The camera and screen utilities where the main scene places them: the blur behind the pop-ups,
// the sparkle on the second-chance offer that moves on while the game clock stands still, and the
// canvas fitted to a tablet's shape.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "engine/render/image_effects.h"
#include "engine/render/particle_system.h"
#include "engine/testing/harness.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen_fit.h"
#include "game/flow/global.h"
#include "game/lockup.h"
#include "game/screens/pop_up_blur.h"
#include "game/screens/ui_final.h"
#include "game/screens/ui_loading.h"
#include "game/screens/ui_manager.h"

using namespace lockup;
using engine::testing::Harness;
using engine::testing::HarnessOptions;

namespace {

// The defaults give a 720 by 1280 portrait screen; passing false for draw gives a run that renders
// nothing.
HarnessOptions Screen(int w = 720, int h = 1280, bool draw = true) {
  HarnessOptions o;
  o.screenWidth = w;
  o.screenHeight = h;
  o.draw = draw;
  return o;
}

// From start-up to the main screen over the first level.
struct Game {
  // Start-up success is kept in ok because gtest's ASSERT macros cannot be used in a constructor.
  // Each test asserts ok before going on, since ui() dereferences the manager's instance
  // unchecked.
  explicit Game(HarnessOptions options = Screen()) : h(Definition(), options) {
    ok = h.RunUntil([] { return UIManager::Instance() && UIManager::Instance()->uiMain->isOpen(); }, 10);
  }
  UIManager& ui() { return *UIManager::Instance(); }
  // The cameras whose blur is on now, by object name.
  std::vector<std::string> Blurred() {
    // Names are gathered in allCameras() order, as in World(), so the two lists can be compared
    // directly with EXPECT_EQ.
    std::vector<std::string> out;
    for (engine::Camera* cam : engine::Camera::allCameras())
      if (auto* blur = cam->object().GetComponent<engine::MyBlur>(); blur && blur->enabled())
        out.push_back(cam->object().name());
    return out;
  }
  // The cameras that film the world onto the screen under the interface.
  std::vector<std::string> World() {
    std::vector<std::string> out;
    // The interface camera is the yardstick: a world camera has a lower depth, so it draws before
    // it. Cameras that render into a target or have an empty culling mask are left out, as they
    // put nothing on the screen themselves.
    const engine::Camera* uiCam = ui().uiCamera.get();
    for (engine::Camera* cam : engine::Camera::allCameras())
      if (cam != uiCam && !cam->target() && cam->cullingMask != 0 && cam->depth < uiCam->depth)
        out.push_back(cam->object().name());
    return out;
  }
  Harness h;
  bool ok = false;
};

}  // namespace

TEST(PopUpBlur, TheWorldBlursWhileAPopUpIsUpAndSharpensWhenItCloses) {
  Game g;
  ASSERT_TRUE(g.ok);
  // Without a world camera, comparing Blurred() with World() could pass on two empty lists, and
  // World()[0] below would read past the end.
  ASSERT_FALSE(g.World().empty()) << "the first level films its room";
  EXPECT_TRUE(g.Blurred().empty()) << "the main screen alone";
  struct Case {
    const char* name;
    std::function<void()> open;
    UIBase* screen;
  };
  UIManager& ui = g.ui();
  // The last three cases share uiFinal, so the loop must close each screen before it opens the
  // next.
  const Case cases[] = {
      {"settings", [&] { ui.uiSettings->Show(); }, ui.uiSettings.get()},
      {"rating", [&] { ui.uiRate->Show(); }, ui.uiRate.get()},
      {"quit", [&] { ui.uiExit->Show(); }, ui.uiExit.get()},
      {"win", [] { Global::NextLevel(); }, ui.uiFinal.get()},
      {"loss", [] { Global::Restart(); }, ui.uiFinal.get()},
      {"second chance", [] { Global::SecondChance(); }, ui.uiFinal.get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    g.h.Step();
    ASSERT_TRUE(c.screen->isOpen());
    EXPECT_EQ(g.Blurred(), g.World()) << "every world camera, and only those";
    auto* blur = g.h.scene().Find(g.World()[0])->GetComponent<engine::MyBlur>();
    EXPECT_EQ(blur->downSample, 4) << "down-sampled as the canvas's PopUpBlur says";
    EXPECT_TRUE(blur->blurShader.ptr) << "with the blur shader";
    c.screen->Close();
    g.h.Step();
    EXPECT_TRUE(g.Blurred().empty()) << "sharp again once it closed";
  }
  // The store must start closed, so that the Show() below is what opens it.
  EXPECT_FALSE(ui.uiStore->isOpen());
  ui.uiStore->Show();
  g.h.Step();
  EXPECT_TRUE(g.Blurred().empty()) << "the store is a whole screen, not a pop-up";
}

TEST(PopUpBlur, ALevelMadeBehindTheResultIsBlurredTooAndARunThatDrawsNothingNeverBlurs) {
  {
    // Each Game lives in its own block, so the first is torn down before the second starts; both
    // are reached through the same static instances and camera list.
    Game g;
    ASSERT_TRUE(g.ok);
    Global::Restart();
    g.h.Step();
    const auto before = g.Blurred();
    ASSERT_FALSE(before.empty());
    // The new level's cameras may carry the same names as the old ones, so names alone cannot
    // prove a rebuild. This reference tests false once the old camera is destroyed.
    engine::Ref<engine::Camera> old(g.h.scene().Find(before[0])->GetComponent<engine::Camera>());
    Global::Instance()->StartCurLevel();  // the level made again while the result is still up
    g.h.Step(2);
    ASSERT_TRUE(g.ui().uiFinal->isOpen());
    EXPECT_FALSE(old) << "the old level is gone";
    EXPECT_EQ(g.Blurred(), g.World()) << "the new level's cameras";
  }
  {
    Game g(Screen(720, 1280, false));
    ASSERT_TRUE(g.ok);
    Global::SecondChance();
    g.h.Step(3);
    EXPECT_TRUE(g.ui().uiFinal->isOpen());
    EXPECT_TRUE(g.Blurred().empty()) << "headless: no blur";
    // Blurred() would also be empty if a blur existed but was switched off, so this checks that no
    // camera has the component at all.
    for (engine::Camera* cam : engine::Camera::allCameras())
      EXPECT_FALSE(cam->object().GetComponent<engine::MyBlur>()) << cam->object().name() << ": none made";
  }
}

TEST(SecondChanceSparkle, MovesOnWhileTheGameClockStandsStill) {
  Game g;
  ASSERT_TRUE(g.ok);
  UIFinal& final = *g.ui().uiFinal;
  ASSERT_TRUE(final.secondChanceSparkle);
  engine::ParticleSystem* ps = final.secondChanceSparkle->object().GetComponent<engine::ParticleSystem>();
  ASSERT_TRUE(ps);
  Global::SecondChance();
  g.h.Advance(1.2);  // the button has popped in
  ASSERT_TRUE(final.secondChanceSparkle->mIsPlaying);
  ASSERT_GT(ps->particleCount(), 3);
  // The game stops as behind the host's full-screen video.
  g.h.engine().SetPaused(true);
  const double gameTime = g.h.engine().clock().time();
  const float passed = final.secondChanceSparkle->mPassedTime;
  // Copied by value, so it keeps the old position while the particle moves on.
  const engine::Vec3 first = ps->particles()[0].position;
  // Thirty steps of 1/60 second make the 0.5 seconds expected below; the 0.02 tolerance is
  // slightly more than one step.
  g.h.Step(30);
  EXPECT_EQ(g.h.engine().clock().time(), gameTime) << "the game clock stands still";
  EXPECT_NEAR(final.secondChanceSparkle->mPassedTime - passed, 0.5f, 0.02f) << "the sparkle runs on real time";
  // Particles may have expired during the steps, so the count is checked again before the first
  // one is read.
  ASSERT_GT(ps->particleCount(), 3);
  EXPECT_NE(ps->particles()[0].position, first) << "its twinkles move";
  g.h.engine().SetPaused(false);
  final.OnBtnNoThanksClick();
  g.h.Step();
  EXPECT_FALSE(final.secondChanceSparkle->mIsPlaying) << "gone with the buttons";
  // Zero after a single step means the live particles are removed at once, not left to fade out.
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST(MyCanvasScaler, TheMainCanvasKeepsItsLayoutOnAPhoneAndFitsTheHeightOfATablet) {
  struct Case {
    int w, h;
    bool matchHeight;
    float canvasW, canvasH;  // reference units
  };
  // At 1080x1920 the width sets the scale, 1080 / 720 = 1.5, and 1920 / 1.5 = 1280. At 1080x2340
  // the same scale gives a taller canvas, 2340 / 1.5 = 1560. The 1536x2048 tablet is wider in
  // shape than 720:1280, so the height sets the scale: 2048 / 1280 = 1.6 and 1536 / 1.6 = 960.
  // Matching its width would leave only 960 units of height.
  for (Case c : {Case{1080, 1920, false, 720, 1280}, Case{1536, 2048, true, 960, 1280},
                 Case{1080, 2340, false, 720, 1560}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    Game g(Screen(c.w, c.h));
    ASSERT_TRUE(g.ok);
    engine::SceneObject* canvas = g.h.Find("Canvas");
    auto* fit = canvas->GetComponent<engine::MyCanvasScaler>();
    ASSERT_TRUE(fit) << "on the main canvas";
    EXPECT_EQ(fit->IsMatchHeight(), c.matchHeight);
    // The scaler's match value is 0 to follow the width and 1 to follow the height.
    EXPECT_FLOAT_EQ(canvas->GetComponent<engine::CanvasScaler>()->matchWidthOrHeight, c.matchHeight ? 1 : 0);
    engine::Vec2 size = canvas->GetComponent<engine::Canvas>()->size();
    EXPECT_NEAR(size.x, c.canvasW, 0.5f);
    EXPECT_NEAR(size.y, c.canvasH, 0.5f) << "all 1280 reference units of height show";
  }
}
