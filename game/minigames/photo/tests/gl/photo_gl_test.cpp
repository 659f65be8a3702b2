// The photos as drawn: the game in a window (run under Xvfb), the prisoner turned to each side and
// photographed, and the pixels of each photo's texture read back.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/window.h"
#include "engine/content/scene_manager.h"
#include "engine/prefs/prefs.h"
#include "engine/render/device.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/testing/support.h"
#include "game/flow/global.h"
#include "game/lockup.h"
#include "game/minigames/photo/pai_zhao_manager.h"
#include "game/minigames/tests/kind_fixture.h"
#include "game/screens/tests/window_game.h"

using namespace lockup;

namespace {

struct Picture {
  std::vector<uint8_t> rgba;
  int w = PaiZhaoManager::kPhotoWidth, h = PaiZhaoManager::kPhotoHeight;
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
  // The prisoner's orange jumpsuit (the skin of a fresh save): how much of the photo, and where
  // across it on average (0 left, 1 right).
  float suitShare = 0, suitX = 0;
  void Measure() {
    int n = 0;
    double sx = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = At(x, y);
        if (p[0] > 170 && p[1] > 70 && p[1] < 175 && p[2] < 90 && p[0] > p[1] + 50) ++n, sx += x;
      }
    suitShare = float(n) / float(w * h);
    suitX = n ? float(sx / n) / float(w) : -1;
  }
};

struct WindowGame : lockup::testing::GameInAWindow {
  explicit WindowGame(int level) : GameInAWindow("photo test", 360, 640, level) {}

  Picture Photo(int i) {
    Picture p;
    auto& textures = PaiZhaoManager::Instance()->renderTextures;
    EXPECT_LT(size_t(i), textures.size());
    if (size_t(i) < textures.size()) {
      EXPECT_TRUE(game->Get<engine::RenderSystem>().device().ReadPixels(*textures[size_t(i)], p.rgba)) << "photo " << i;
    }
    if (!p.rgba.empty()) p.Measure();
    return p;
  }

};

TEST(PhotoInAWindow, EachPhotoHoldsThePrisonerAsHeStood) {
  WindowGame g(lockup::testing::LevelOf("Level_7_2"));
  ASSERT_TRUE(g.window) << "no display: run the test under xvfb-run";
  ASSERT_TRUE(g.game);
  g.Frames(240);  // past the loading screen
  ASSERT_TRUE(Global::Instance() && PaiZhaoManager::Instance());
  Global::Instance()->PlayGame();
  PaiZhaoManager& m = *PaiZhaoManager::Instance();
  g.Frames(10);
  m.TurnLeft();
  g.Frames(30);
  m.PaiZhao();
  g.Frames(66);  // past the second a photo locks the camera
  m.TurnRight();
  g.Frames(20);
  m.TurnRight();
  g.Frames(30);
  m.PaiZhao();
  g.Frames(4);
  const Picture left = g.Photo(0), right = g.Photo(1);
  ASSERT_FALSE(left.rgba.empty());
  ASSERT_FALSE(right.rgba.empty());
  EXPECT_GT(left.suitShare, 0.05f) << "the prisoner fills the photo turned left";
  EXPECT_GT(right.suitShare, 0.05f) << "and turned right";
  int differ = 0;
  for (size_t i = 0; i + 3 < left.rgba.size(); i += 4)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(int(left.rgba[i + c]) - int(right.rgba[i + c])) > 40) {
        ++differ;
        break;
      }
  // Two photos of the same side differ by a few sparkles (about 3% of the pixels); of the two
  // sides, by about a quarter.
  EXPECT_GT(float(differ) / float(left.w * left.h), 0.12f) << "the two sides are different photos";
  // His arms and board reach the way he faces.
  EXPECT_GT(right.suitX - left.suitX, 0.05f);
  g.Frames(10);
  const Picture later = g.Photo(0);
  EXPECT_EQ(later.rgba, left.rgba) << "a photo keeps what it took";
}

}  // namespace
