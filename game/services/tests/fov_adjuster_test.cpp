// The view-width rule on narrow screens, as both of its users apply it: the plain FOVAdjuster and
// the outline's adjuster (with isFitScale; without it the view is left alone).
#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "engine/testing/harness.h"
#include "game/flow/tests/flow_fixture.h"
#include "game/lockup.h"
#include "game/services/fov_adjuster.h"
#include "game/services/phone.h"
#include "game/services/post_outline_adjuster.h"

using namespace lockup;
using engine::testing::Harness;
using lockup::testing::EmptyScene;

TEST(FOVAdjuster, WidensTheViewOnlyOnScreensNarrowerThanNineBySixteenForBothItsUsers) {
  struct Case {
    int w, h;
    float grow;
  };
  // The factor is 720 / width over 1280 / height, and 1 where that falls below 1: 1080 x 2340
  // gives 0.667 / 0.547, about 1.219, and 1440 x 3200 gives 0.5 / 0.4 = 1.25. 1536 x 2048 would
  // give 0.469 / 0.625 = 0.75, but the view is not narrowed.
  for (Case c : {Case{720, 1280, 1}, Case{1080, 1920, 1}, Case{1080, 2340, (720.0f / 1080) / (1280.0f / 2340)},
                 Case{1440, 3200, (720.0f / 1440) / (1280.0f / 3200)}, Case{1536, 2048, 1}, Case{1280, 720, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    Harness h(Definition(), EmptyScene("none"));
    h.engine().Get<engine::Screen>().width = c.w;
    h.engine().Get<engine::Screen>().height = c.h;
    Phone::Measure({c.w, c.h, 0, 1024, 26, ""});
    auto eye = [&](const char* name) -> engine::Camera& {
      auto* cam = h.scene().CreateObject(name).AddComponent<engine::Camera>();
      cam->fieldOfView = 50;
      return *cam;
    };
    engine::Camera& plain = eye("Plain");
    plain.object().AddComponent<FOVAdjuster>();
    engine::Camera& outlined = eye("Outlined");
    outlined.object().AddComponent<PostOutlineAdjuster>();
    engine::Camera& unfitted = eye("Unfitted");
    // Set before the first Step, because Start reads the flag there.
    unfitted.object().AddComponent<PostOutlineAdjuster>()->isFitScale = false;
    h.Step(2);
    EXPECT_NEAR(FOVAdjuster::Factor(), c.grow, 1e-4);
    EXPECT_NEAR(plain.fieldOfView, 50 * c.grow, 1e-3);
    EXPECT_FLOAT_EQ(outlined.fieldOfView, plain.fieldOfView) << "one rule for both";
    EXPECT_FLOAT_EQ(unfitted.fieldOfView, 50);
    // A factor applied in every frame would compound: at 1.25 the view would go from 50 to 62.5
    // and then to 78.1.
    h.Step(30);
    EXPECT_NEAR(plain.fieldOfView, 50 * c.grow, 1e-3) << "once, when it starts";
    // Phone is measured without an object, so its figures outlast this harness and are cleared for
    // the next case.
    Phone::Reset();
  }
}
