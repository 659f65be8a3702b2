/*
 * Sends simulated touches to a full-screen area and moves a ball through a trigger zone, then
 * compares counters with the expected events. One template builds the touch area for either
 * listener type, so both pointer tests use the same canvas setup. Counters keep growing through a
 * test, so later checks use running totals or differences.
 */
#include <gtest/gtest.h>

#include "game/flow/tests/flow_fixture.h"

#include "engine/core/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/testing/harness.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/testing.h"
#include "game/lockup.h"
#include "game/screens/listeners.h"
#include "game/screens/ui_listener.h"

using namespace lockup;
using lockup::testing::EmptyScene;
using engine::testing::Harness;

namespace {
// Counts the hooks a controller receives.
struct Controller : UIListener {
  LOCKUP_COMPONENT(Controller)
 public:
  int down = 0, up = 0, clicks = 0, left = 0, right = 0;
  // Adds up the deltas of successive drags and is not reset between them.
  engine::Vec2 dragged{0, 0};
  void OnPressDown(PointerEventData&) override { ++down; }
  void OnPressUp(PointerEventData&) override { ++up; }
  void OnClick(PointerEventData&) override { ++clicks; }
  void OnDrag(engine::Vec2 delta) override { dragged += delta; }
  void OnSwipeLeft() override { ++left; }
  void OnSwipeRight() override { ++right; }
};

// A full-screen touch area on a canvas, with the given component on it.
template <typename C>
C& TouchArea(Harness& h) {
  auto& canvasObject = h.scene().CreateObject("Canvas");
  canvasObject.AddComponent<engine::RectTransform>();
  auto* canvas = canvasObject.AddComponent<engine::Canvas>();
  canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
  auto& area = h.scene().CreateObject("Area", &canvasObject.transform());
  auto* rect = area.AddComponent<engine::RectTransform>();
  // Anchors at opposite corners stretch the area with the canvas, so the tests can press at plain
  // screen positions.
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  area.AddComponent<engine::Image>();
  return *area.AddComponent<C>();
}
}  // namespace

TEST(UIListener, PressClickAndSwipes) {
  Harness h(Definition(), EmptyScene());
  Controller& c = TouchArea<Controller>(h);
  h.Step();
  EXPECT_FALSE(h.engine().Get<engine::Input>().multiTouch) << "one finger for the whole game";

  engine::testing::Click(h.engine(), {360, 640});
  EXPECT_EQ(c.down, 1);
  EXPECT_EQ(c.up, 1);
  EXPECT_EQ(c.clicks, 1);

  // A slow press is no click.
  engine::testing::PointerDown(h.engine(), {360, 640});
  // Holding for 0.25 s is long enough to rule out a click, but the release must still be reported,
  // which brings up to 2.
  h.Advance(0.25);
  engine::testing::PointerUp(h.engine(), {360, 640});
  EXPECT_EQ(c.up, 2);
  EXPECT_EQ(c.clicks, 1);

  const struct {
    engine::Vec2 to;
    // From x 360 the drags move +200 (right), +100 (too short), 300 along y only (neither) and
    // -200 (left). The distance needed for a swipe therefore lies above 100 and at most 200.
    int left, right;
  } swipes[] = {{{560, 640}, 0, 1}, {{460, 640}, 0, 0}, {{360, 940}, 0, 0}, {{160, 640}, 1, 0}};
  for (auto& s : swipes) {
    // The controller is shared by all four drags, so each one is judged by how much the counters
    // grew.
    int left = c.left, right = c.right;
    engine::testing::Drag(h.engine(), {360, 640}, s.to, 10);
    EXPECT_EQ(c.left - left, s.left) << s.to.x << "," << s.to.y;
    EXPECT_EQ(c.right - right, s.right) << s.to.x << "," << s.to.y;
  }
  // The x offsets add up to 200 + 100 + 0 - 200 = 100, so the total stays positive although the
  // last drag goes left.
  EXPECT_GT(c.dragged.x, 0);
}

TEST(Listeners, ForwardPointerAndTriggerEvents) {
  Harness h(Definition(), EmptyScene());
  EventListener& e = TouchArea<EventListener>(h);
  int clicks = 0;
  e.onPointerClick = [&](EventListener& self, engine::PointerEventData&) {
    EXPECT_EQ(&self, &e);
    ++clicks;
  };
  h.Step();
  engine::testing::Click(h.engine(), {100, 100});
  EXPECT_EQ(clicks, 1);

  auto& zone = h.scene().CreateObject("Zone");
  zone.AddComponent<engine::BoxCollider>()->isTrigger = true;
  auto* listener = zone.AddComponent<TriggerListener>();
  int enters = 0, exits = 0;
  listener->onEnter = [&](engine::Collider&) { ++enters; };
  listener->onExit = [&](engine::Collider&) { ++exits; };
  auto& ball = h.scene().CreateObject("Ball");
  ball.transform().SetPosition({0, 3, 0});
  ball.AddComponent<engine::SphereCollider>();
  // A kinematic body is not moved by gravity, so the ball changes place only through SetPosition.
  ball.AddComponent<engine::Rigidbody>()->isKinematic = true;
  // Physics runs with the ball still outside at height 3, so the move to 0 is a real entry and the
  // move to 5 a real exit.
  h.Step(5);
  ball.transform().SetPosition({0, 0, 0});
  h.Step(5);
  ball.transform().SetPosition({0, 5, 0});
  h.Step(5);
  // The ball stays inside for five steps, so a count of 1 also shows that enter does not repeat
  // during the stay.
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
}
