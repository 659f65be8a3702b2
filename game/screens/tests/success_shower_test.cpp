// The win's confetti, as the player sees it: a shower falling across the whole width of the
// screen, on every phone shape.
#include "game/flow/tests/flow_fixture.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/particle_system.h"

using namespace lockup;
using namespace lockup::testing;

TEST(SuccessShower, FallsAcrossTheWholeScreen) {
  for (auto [width, height] : {std::pair{720, 1280}, std::pair{1080, 2340}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    engine::testing::HarnessOptions options = FlowOptions({}, "Main");
    options.screenWidth = width;
    options.screenHeight = height;
    Harness h(WithStandIn(), options);
    h.Step(2);
    UIManager& ui = *UIManager::Instance();
    ASSERT_TRUE(ui.successPS && ui.uiCamera);
    ui.ShowSuccessPS();
    constexpr int kColumns = 6;
    int perColumn[kColumns] = {};
    float lowest = 1;  // the lowest particle seen, as a fraction of the height
    for (int step = 0; step < 30; ++step) {
      h.Advance(0.1);
      for (const auto& p : ui.successPS->particles()) {
        const engine::Vec3 at = ui.uiCamera->WorldToScreenPoint(p.position);
        if (at.x < 0 || at.x >= float(width) || at.y < 0 || at.y > float(height)) continue;
        ++perColumn[int(at.x / float(width) * kColumns)];
        lowest = std::min(lowest, at.y / float(height));
      }
    }
    for (int c = 0; c < kColumns; ++c) EXPECT_GT(perColumn[c], 50) << "column " << c << " of " << kColumns;
    const auto [few, many] = std::minmax_element(perColumn, perColumn + kColumns);
    EXPECT_GT(*few * 3, *many) << "spread evenly, not a column";
    EXPECT_LT(lowest, 0.4f) << "it falls well down the screen";
  }
}
