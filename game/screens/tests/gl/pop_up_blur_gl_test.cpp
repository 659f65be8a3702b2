// The pop-ups' blur as drawn: the game in a window (run under Xvfb), the second-chance offer over
// the first level, and the room's pixels beside the offer read back with and without the blur.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/window.h"
#include "engine/content/scene_manager.h"
#include "engine/testing/support.h"
#include "game/flow/global.h"
#include "game/lockup.h"
#include "game/screens/pop_up_blur.h"
#include "game/screens/ui_final.h"
#include "game/screens/ui_manager.h"
#include "game/screens/tests/window_game.h"

using namespace lockup;

namespace {

constexpr int kWidth = 360, kHeight = 640;

struct WindowGame : lockup::testing::GameInAWindow {
  WindowGame() : GameInAWindow("pop-up blur test", kWidth, kHeight) {}

  // The cell bars left of the heart (a quarter of the width from the left edge, a third of the way
  // down): no widget of the offer covers them.
  struct Patch {
    double detail = 0;  // mean difference between neighbouring pixels
    double mean = 0;    // mean brightness
  };
  Patch Room() {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(window->ReadPixels(rgba, w, h));
    Patch p;
    int n = 0;
    for (int y = h * 30 / 100; y < h * 41 / 100; ++y)
      for (int x = w * 6 / 100; x < w * 33 / 100; ++x) {
        auto lum = [&](int px) {
          const uint8_t* c = &rgba[(size_t(y) * size_t(w) + size_t(px)) * 4];
          return (c[0] + c[1] + c[2]) / 3.0;
        };
        p.detail += std::abs(lum(x + 1) - lum(x));
        p.mean += lum(x);
        ++n;
      }
    p.detail /= n;
    p.mean /= n;
    return p;
  }
};

TEST(PopUpBlurInAWindow, TheRoomBehindTheSecondChanceOfferIsSoftenedAndKeepsItsColours) {
  WindowGame g;
  ASSERT_TRUE(g.window) << "no display: run the test under xvfb-run";
  ASSERT_TRUE(g.game);
  g.Frames(240);  // loading, then the main screen
  UIManager* ui = UIManager::Instance();
  ASSERT_TRUE(ui && ui->uiMain->isOpen());
  auto* blur = ui->object().GetComponent<PopUpBlur>();
  ASSERT_TRUE(blur);
  Global::SecondChance();
  g.Frames(90);  // the offer is in place
  ASSERT_TRUE(ui->uiFinal->isOpen());
  ASSERT_FALSE(blur->blurred().empty());
  const auto blurred = g.Room();
  blur->SetEnabled(false);
  g.Frames(2);
  ASSERT_TRUE(blur->blurred().empty());
  const auto sharp = g.Room();
  ASSERT_GT(sharp.detail, 0.8) << "the bars show edges when sharp; blurred: " << blurred.detail;
  EXPECT_LT(blurred.detail, sharp.detail * 0.6) << "blurred: " << blurred.detail << ", sharp: " << sharp.detail;
  EXPECT_NEAR(blurred.mean, sharp.mean, 4) << "the blur keeps the room's brightness";
  blur->SetEnabled(true);
  ui->uiFinal->Close();
  g.Frames(2);
  EXPECT_TRUE(blur->blurred().empty()) << "closed: the room is sharp again";
  EXPECT_GT(g.Room().detail, sharp.detail * 0.9) << "its edges back, undimmed";
}

}  // namespace
