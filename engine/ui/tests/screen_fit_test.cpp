// The screen-fit components: height matching on screens wider than the portrait reference, and
// pointer hits switched on unless the scene settled them.
#include "engine/ui/screen_fit.h"

#include "fixtures.h"

namespace engine::uitest {
namespace {

// Checks that a canvas's scaler match is overridden with 1 when the screen is wider than the
// 720x1280 reference and otherwise left as the scene set it. The cases cover the moment the
// fitting component is added, explicit switches between width and height, and later changes of
// screen size, which are picked up by running a frame. The last test covers the separate component
// that turns on an image's pointer hits.
TEST(MyCanvasScaler, MatchesHeightOnlyOnScreensWiderThanTheReference) {
  struct Case {
    int w, h;
    bool matchHeight;
  };
  for (Case c : {Case{1080, 1920, false}, Case{720, 1280, false}, Case{1080, 2340, false}, Case{1536, 2048, true},
                 Case{1280, 720, true}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    UiEngine ui(c.w, c.h);
    Canvas& canvas = ui.MakeCanvas();
    auto* cs = canvas.object().GetComponent<CanvasScaler>();
    cs->matchWidthOrHeight = 0.25f;  // as the scene set it
    // The scene's match has to be set before this: the fit is expected as soon as the component is
    // added, with no frame run.
    auto* fit = canvas.object().AddComponent<MyCanvasScaler>();
    EXPECT_EQ(fit->IsMatchHeight(), c.matchHeight);
    EXPECT_FLOAT_EQ(cs->matchWidthOrHeight, c.matchHeight ? 1 : 0.25f);
    fit->MatchWidth();
    // On a screen that is not wider, MatchWidth leaves the scene's 0.25 alone rather than writing
    // 0.
    EXPECT_FLOAT_EQ(cs->matchWidthOrHeight, c.matchHeight ? 0 : 0.25f);
    fit->RevertMatch();
    EXPECT_FLOAT_EQ(cs->matchWidthOrHeight, c.matchHeight ? 1 : 0.25f);
  }
}

TEST(MyCanvasScaler, OnATabletTheReferenceHeightFillsTheScreen) {
  UiEngine ui(1536, 2048);
  Canvas& canvas = ui.MakeCanvas();
  canvas.object().AddComponent<MyCanvasScaler>();
  auto* cs = canvas.object().GetComponent<CanvasScaler>();
  // Matching height gives 2048 / 1280 = 1.6; matching width would give 1536 / 720, about 2.13.
  EXPECT_NEAR(cs->ScaleFor({1536, 2048}), 2048.0f / 1280, 1e-4) << "1280 reference units tall";
}

TEST(MyCanvasScaler, AWindowThatChangesShapeIsFittedAgain) {
  UiEngine ui(1080, 1920);
  Canvas& canvas = ui.MakeCanvas();
  auto* cs = canvas.object().GetComponent<CanvasScaler>();
  cs->matchWidthOrHeight = 0.25f;
  auto* fit = canvas.object().AddComponent<MyCanvasScaler>();
  Screen& screen = ui.engine.Get<Screen>();
  struct Step {
    int w, h;
    bool matchHeight;
    float match;
  };
  // The repeated size checks that a second frame does not take the fitted 1 for the scene's own
  // match, which the third step expects back as 0.25.
  for (Step step : {Step{1536, 2048, true, 1}, Step{1536, 2048, true, 1}, Step{1080, 2340, false, 0.25f},
                    Step{1280, 720, true, 1}}) {
    SCOPED_TRACE(::testing::Message() << step.w << "x" << step.h);
    screen.width = step.w;
    screen.height = step.h;
    ui.engine.Frame(1.0 / 60);
    EXPECT_EQ(fit->IsMatchHeight(), step.matchHeight);
    EXPECT_FLOAT_EQ(cs->matchWidthOrHeight, step.match) << "back to the scene's match when no longer wider";
  }
  fit->MatchWidth();
  ui.engine.Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(cs->matchWidthOrHeight, 0) << "width matching holds while the shape stays";
}

TEST(RaycastTarget, TurnsPointerHitsOnUnlessSettled) {
  UiEngine ui;
  Canvas& canvas = ui.MakeCanvas();
  for (bool settled : {false, true}) {
    SceneObject& o = ui.engine.scene().CreateObject("Widget", &canvas.transform());
    o.AddComponent<RectTransform>();
    auto* image = o.AddComponent<Image>();
    image->raycastTarget = false;
    // The flag is set after the component is added, so it must still count when the frame runs.
    o.AddComponent<RaycastTarget>()->hasSettled = settled;
    ui.engine.Frame(1.0 / 60);
    EXPECT_EQ(image->raycastTarget, !settled);
  }
}

}  // namespace
}  // namespace engine::uitest
