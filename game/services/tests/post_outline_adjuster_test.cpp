// The outline's fit to the device: the width from the screen height, the wider view on narrow
// screens, and no change on a device without stencil support.
#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "engine/render/outline.h"
#include "engine/testing/harness.h"
#include "game/flow/tests/flow_fixture.h"
#include "game/lockup.h"
#include "game/services/phone.h"
#include "game/services/post_outline_adjuster.h"

using namespace lockup;
using engine::testing::Harness;
using lockup::testing::EmptyScene;

TEST(PostOutlineAdjuster, WidthIsThreePixelsPer1280OfHeightHalvesToEven) {
  struct Case {
    int height, width;
  };
  // 2340 gives 5.48 and rounds down, 2133 gives 4.999 and rounds up. 1920 (4.5) and 640 (1.5) are
  // the halves, which go to 4 and 2; rounding halves up would make the first of them 5.
  for (Case c : {Case{1280, 3}, Case{1920, 4}, Case{2340, 5}, Case{2560, 6}, Case{640, 2}, Case{2133, 5}}) {
    EXPECT_EQ(PostOutlineAdjuster::OutlineWidth(c.height), c.width) << c.height;
  }
}

TEST(PostOutlineAdjuster, SetsAndEnablesTheOutlineAndWidensTheViewOnANarrowScreen) {
  struct Case {
    int w, h;
    bool stencil;
    int width;      // the outline's width afterwards
    bool enabled;   // the outline afterwards
    float fovGrow;  // the field of view's factor
  };
  // The last two cases differ only in stencil support: both widen 60 to about 73.1, but the second
  // keeps the outline's width of 1 and leaves it disabled, so the view must not depend on the
  // outline.
  for (Case c : {Case{720, 1280, true, 3, true, 1}, Case{1080, 1920, true, 4, true, 1},
                 Case{1080, 2340, true, 5, true, (720.0f / 1080) / (1280.0f / 2340)},
                 Case{1080, 2340, false, 1, false, (720.0f / 1080) / (1280.0f / 2340)}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << (c.stencil ? "" : " without stencil"));
    Harness h(Definition(), EmptyScene("none"));
    h.engine().Get<engine::Screen>().width = c.w;
    h.engine().Get<engine::Screen>().height = c.h;
    // In the case without stencil support it is the model name, the last field, that makes the
    // phone count as such; the other figures do not change with it.
    Phone::Measure({c.w, c.h, 0, 1024, 26, c.stencil ? "" : "SM-A5000"});
    engine::SceneObject& eye = h.scene().CreateObject("Eye");
    auto* cam = eye.AddComponent<engine::Camera>();
    cam->fieldOfView = 60;
    auto* outline = eye.AddComponent<engine::PostEffectOutline>();
    // Switched off first, so that an outline found enabled afterwards was enabled by the adjuster.
    outline->SetEnabled(false);
    eye.AddComponent<PostOutlineAdjuster>();
    h.Step(2);
    EXPECT_EQ(outline->outlineWidth, c.width);
    EXPECT_EQ(outline->enabled(), c.enabled);
    EXPECT_NEAR(cam->fieldOfView, 60 * c.fovGrow, 1e-3);
    Phone::Reset();
  }
}
