/*
 * Runs the sliding doors on a scene built by hand and checks their positions and timing against
 * the harness clock. The Doors helper builds the objects, links them to a UICommon and steps one
 * frame so that Start sets the positions. The tests then play a whole close and open, or compare
 * door widths on two screen shapes.
 */
#include <gtest/gtest.h>

#include "game/flow/tests/flow_fixture.h"

#include "engine/testing/harness.h"
#include "engine/ui/rect_transform.h"
#include "game/lockup.h"
#include "game/screens/ui_common.h"
#include "game/services/phone.h"

using namespace lockup;
using lockup::testing::EmptyScene;
using engine::testing::Harness;

namespace {
struct Doors {
  explicit Doors(Harness& h) {
    auto& root = h.scene().CreateObject("Common");
    root.AddComponent<engine::RectTransform>();
    auto& fade = h.scene().CreateObject("Fade", &root.transform());
    fade.AddComponent<engine::RectTransform>();
    auto door = [&](const char* name) {
      auto* r = h.scene().CreateObject(name, &fade.transform()).AddComponent<engine::RectTransform>();
      r->sizeDelta = {385, 1280};
      return r;
    };
    left = door("Left");
    right = door("Right");
    common = root.AddComponent<UICommon>();
    common->fadeItem = &fade;
    common->leftDoor = left;
    common->rightDoor = right;
    h.Step();
  }
  UICommon* common;
  engine::RectTransform *left, *right;
};
}  // namespace

TEST(UICommon, DoorsCloseRunTheChangeBehindThemAndOpen) {
  Harness h(Definition(), EmptyScene());
  Doors d(h);
  EXPECT_FLOAT_EQ(d.common->closePosY, 192.5f);
  // Half the 720-unit reference width puts the screen edge at 360; half the 385-unit door on top
  // of it, 192.5, places the door just out of view at 552.5.
  EXPECT_FLOAT_EQ(d.common->openPosY, 360 + 192.5f);
  EXPECT_FALSE(d.common->fadeItem->activeSelf());

  double between = -1, finish = -1, after = -1;
  d.common->AddFadeOnFinish([&] { after = h.time(); });
  double start = h.time();
  d.common->ShowFadeUI([&] { between = h.time(); }, [&] { finish = h.time(); });
  EXPECT_TRUE(d.common->fadeItem->activeSelf());
  EXPECT_FLOAT_EQ(d.left->anchoredPosition.x, -d.common->openPosY);
  h.Advance(0.51);
  EXPECT_NEAR(between - start, 0.5, 0.03) << "the change happens when the doors meet";
  EXPECT_NEAR(d.left->anchoredPosition.x, -d.common->closePosY, 0.5f);
  EXPECT_NEAR(d.right->anchoredPosition.x, d.common->closePosY, 0.5f);
  EXPECT_LT(finish, 0);
  h.Advance(0.8);
  // Closing for 0.5 s, waiting 0.2 s and opening for 0.5 s make 1.2 s.
  EXPECT_NEAR(finish - start, 0.5 + 0.2 + 0.5, 0.05);
  EXPECT_DOUBLE_EQ(after, finish);
  EXPECT_FALSE(d.common->fadeItem->activeSelf());
  EXPECT_NEAR(d.right->anchoredPosition.x, d.common->openPosY, 0.5f);
}

TEST(UICommon, DoorsWidenOnAWideReferenceScreen) {
  const struct {
    int w, h;
    // The expected door width. Above 760 units the doors grow with the screen: 1600 * 385 / 720 =
    // 855.6; at 720 they keep 385.
    float width;
  } cases[] = {{1080, 2400, 385}, {2400, 1080, 855.6f}};
  for (auto& c : cases) {
    engine::testing::HarnessOptions o;
    o.screenWidth = c.w;
    o.screenHeight = c.h;
    Harness h(Definition(), o);
    Doors d(h);
    EXPECT_NEAR(d.left->sizeDelta.x, c.width, 0.1f) << c.w << "x" << c.h;
    EXPECT_EQ(d.right->sizeDelta, d.left->sizeDelta);
  }
}
