// Where a kind's actors are drawn, for the layout test: a canvas graphic on a screen canvas or on
// a board in the world.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/app/app.h"
#include "engine/render/camera.h"
#include "engine/testing/harness.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/lockup.h"
#include "game/minigames/mini_game.h"

namespace lockup {
namespace {

using engine::testing::Harness;

// An otherwise empty scene with one orthographic camera, so the expected pixels can be worked out
// by hand.
struct Scene {
  Harness h{Definition(), [] {
              engine::testing::HarnessOptions o;
              o.scene = "Empty";
              o.contentRoots = engine::ContentRootsFor(std::filesystem::path(LOCKUP_SOURCE_DIR) / "tests/content");
              return o;
            }()};
  engine::Camera* camera = nullptr;

  Scene() {
    auto& cam = h.scene().CreateObject("Cam");
    camera = cam.AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 4;  // 160 pixels a unit on 720 x 1280
  }
  // The anchors keep their defaults, so the position is an offset from the canvas centre, with y
  // pointing up.
  engine::RectTransform& Graphic(engine::SceneObject& canvas, engine::Vec2 at, engine::Vec2 size) {
    auto& o = h.scene().CreateObject("Picture", &canvas.transform());
    auto* r = o.AddComponent<engine::RectTransform>();
    r->anchoredPosition = at;
    r->sizeDelta = size;
    o.AddComponent<engine::Image>();
    return *r;
  }
};

// x and y are the lower left corner in pixels, counted from the bottom of the screen. The size
// check stops the helper before it reads a missing entry.
void ExpectRect(const std::vector<ActorOnScreen>& out, float x, float y, float w, float h) {
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name, "Picture");
  EXPECT_NEAR(out[0].x, x, 0.5f);
  EXPECT_NEAR(out[0].y, y, 0.5f);
  EXPECT_NEAR(out[0].width, w, 0.5f);
  EXPECT_NEAR(out[0].height, h, 0.5f);
}

TEST(KindActors, AGraphicOfAScreenCanvasIsWhereItIsLaidOut) {
  Scene s;
  auto& canvas = s.h.scene().CreateObject("Canvas");
  canvas.AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::ScreenSpaceOverlay;
  engine::RectTransform& picture = s.Graphic(canvas, {100, -200}, {80, 40});
  s.h.Step(2);
  std::vector<ActorOnScreen> out;
  minigame::AddActor(&picture, out, s.camera);
  // The centre is (360 + 100, 640 - 200) = (460, 440); half the size less gives the corner (420,
  // 420).
  ExpectRect(out, 420, 420, 80, 40);  // the scene's camera plays no part
  picture.object().SetActive(false);
  // Emptied so that the check below speaks only of the second call, not of the entry the first one
  // left.
  out.clear();
  minigame::AddActor(&picture, out, s.camera);
  EXPECT_TRUE(out.empty()) << "a hidden graphic is not an actor";
}

TEST(KindActors, AGraphicOnABoardInTheWorldIsSeenThroughTheCamera) {
  Scene s;
  auto& canvas = s.h.scene().CreateObject("Board");
  canvas.AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
  canvas.AddComponent<engine::RectTransform>()->sizeDelta = {400, 400};
  canvas.transform().SetPosition({1, 0, 5});
  // The 200 x 100 picture becomes 2 x 1 units.
  canvas.transform().SetLocalScale(engine::Vec3(0.01f));  // a hundred units a metre
  engine::RectTransform& picture = s.Graphic(canvas, {0, 0}, {200, 100});
  s.h.Step(2);
  std::vector<ActorOnScreen> out;
  minigame::AddActor(&picture, out, s.camera);
  // At 160 pixels a unit the centre is (360 + 160, 640) = (520, 640) and the size 320 x 160, so
  // the corner is (520 - 160, 640 - 80) = (360, 560).
  ExpectRect(out, 360, 560, 320, 160);  // 2 x 1 m about (1, 0)
  // Only the depth changes. An orthographic projection would give the same rectangle at -5 as at
  // 5, so the actor has to be left out by its depth, not by its place on the screen.
  canvas.transform().SetPosition({1, 0, -5});
  out.clear();
  minigame::AddActor(&picture, out, s.camera);
  EXPECT_TRUE(out.empty()) << "behind the camera";
}

}  // namespace
}  // namespace lockup
