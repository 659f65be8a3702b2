/*
 * Drives coin flights and the button blink on a small canvas built in code, advancing the harness
 * clock and reading object state between steps. The flight tests share one builder and check the
 * landing time, the path and what a repeated start does to the callback. The blink test runs the
 * same steps with the stencil flag on and off.
 */
#include <gtest/gtest.h>

#include "game/flow/tests/flow_fixture.h"

#include "engine/testing/harness.h"
#include "engine/ui/canvas.h"
#include "game/lockup.h"
#include "game/screens/coin_anim.h"
#include "game/services/phone.h"

using namespace lockup;
using lockup::testing::EmptyScene;
using engine::testing::Harness;

namespace {
// A canvas with a coin flight of n coins.
CoinAnim& MakeFlight(Harness& h, int coins) {
  auto& canvas = h.scene().CreateObject("Canvas");
  canvas.AddComponent<engine::RectTransform>();
  canvas.AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::ScreenSpaceOverlay;
  auto& fly = h.scene().CreateObject("Fly", &canvas.transform());
  auto& end = h.scene().CreateObject("End", &canvas.transform());
  for (auto* parent : {&fly, &end})
    for (int i = 0; i < coins; ++i) {
      auto& coin = h.scene().CreateObject("Coin" + std::to_string(i), &parent->transform());
      coin.AddComponent<engine::Image>();
      // Coins start hidden, so finding one active later proves that the flight launched it.
      coin.SetActive(false);
    }
  auto* anim = canvas.AddComponent<CoinAnim>();
  anim->fly = &fly;
  anim->end = &end;
  // Both parents must be set before this step: the caller expects the image lists to be filled
  // once it returns.
  h.Step();
  return *anim;
}
}  // namespace

TEST(CoinAnim, TenCoinsLandWithinTheirFlightAndCompleteOnce) {
  Harness h(Definition(), EmptyScene());
  CoinAnim& anim = MakeFlight(h, 10);
  ASSERT_EQ(anim.flyImages.size(), 10u);
  int completed = 0;
  double start = h.time(), doneAt = 0;
  anim.Play({0, 0, 0}, {300, 500, 0}, [&] {
    ++completed;
    doneAt = h.time();
  });
  h.Step();
  EXPECT_TRUE(anim.flyImages[0]->object().activeSelf());
  ASSERT_TRUE(h.RunUntil([&] { return completed > 0; }, 3));
  // The limit comes to 0.5 + 1.23 + 0.05, about 1.78 s from the call to Play.
  EXPECT_LE(doneAt - start, 10 * 0.05 + 320.0 / 260 + 0.05);
  // The extra second would expose a repeated callback, and it lets the bursts hide before they are
  // checked.
  h.Advance(1);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(anim.isStart);
  for (auto& img : anim.flyImages) EXPECT_FALSE(img->object().activeSelf());
  for (auto& img : anim.endImages) EXPECT_FALSE(img->object().activeSelf()) << "bursts hide after 0.2 s";
}

// How far along the straight line from a to b the point lies (0 at a, 1 at b), and how far off it.
struct Along {
  float t, off;
};
// Projects p onto the line and measures what is left at right angles to it; z is ignored. For a
// (0,0), b (10,0) and p (5,2) it gives t 0.5 and off 2. The points a and b must differ in x or y,
// or the division is by zero.
Along AlongLine(engine::Vec3 a, engine::Vec3 b, engine::Vec3 p) {
  engine::Vec2 d(b.x - a.x, b.y - a.y), v(p.x - a.x, p.y - a.y);
  float t = glm::dot(v, d) / glm::dot(d, d);
  return {t, glm::length(v - d * t)};
}

TEST(CoinAnim, CoinsFlyFromTheStartToTheEndWhileTheLayoutRuns) {
  Harness h(Definition(), EmptyScene());
  CoinAnim& anim = MakeFlight(h, 4);
  const engine::Vec3 from{80, 150, 0}, to{600, 1100, 0};
  bool done = false;
  anim.Play(from, to, [&] { done = true; });
  h.Step();
  // Starting at -1 lets the first "moves on" check pass for any coin that has left the start.
  std::vector<float> before(4, -1);
  for (double at : {0.25, 0.5}) {
    h.Advance(0.25);
    ASSERT_FALSE(done);
    for (size_t i = 0; i < 4; ++i) {
      engine::Transform& coin = anim.flyImages[i]->transform();
      ASSERT_TRUE(coin.object().activeSelf()) << "coin " << i << " at " << at << " s";
      Along a = AlongLine(from, to, coin.position());
      EXPECT_GT(a.t, 0.02f) << "coin " << i << " has left the start at " << at << " s";
      EXPECT_LT(a.t, 0.98f) << "coin " << i << " is still on its way at " << at << " s";
      EXPECT_LT(a.off, 2.0f) << "coin " << i << " keeps to its arc at " << at << " s";
      EXPECT_GT(a.t, before[i]) << "coin " << i << " moves on";
      before[i] = a.t;
    }
  }
  ASSERT_TRUE(h.RunUntil([&] { return done; }, 2));
  h.Step();
  for (size_t i = 0; i < 4; ++i) {
    engine::Image* burst = anim.endImages[i].get();
    if (!burst->object().activeSelf()) continue;  // already faded
    EXPECT_LT(glm::length(burst->transform().position() - to), 1.0f) << "burst " << i << " at the end point";
  }
}

TEST(CoinAnim, ASecondPlayReplacesTheCallback) {
  Harness h(Definition(), EmptyScene());
  CoinAnim& anim = MakeFlight(h, 6);
  int first = 0, second = 0;
  anim.Play({0, 0, 0}, {100, 400, 0}, [&] { ++first; });
  // The second Play comes 0.2 s into the first flight, so the first callback must be dropped, not
  // called early.
  h.Advance(0.2);
  anim.Play({0, 0, 0}, {100, 400, 0}, [&] { ++second; });
  h.Advance(3);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST(ButtonBlink, OneSweepAndOnePulseAndNoShineWithoutStencil) {
  for (bool stencil : {true, false}) {
    Harness h(Definition(), EmptyScene());
    auto& button = h.scene().CreateObject("Button");
    button.AddComponent<engine::RectTransform>()->sizeDelta = {300, 110};
    auto& blinkObject = h.scene().CreateObject("Blink", &button.transform());
    blinkObject.AddComponent<engine::RectTransform>()->sizeDelta = {300, 110};
    auto& light = h.scene().CreateObject("Light", &blinkObject.transform());
    light.AddComponent<engine::RectTransform>()->sizeDelta = {60, 110};
    auto* blink = blinkObject.AddComponent<ButtonBlink>();
    // Set before StartBlink because the expected visibility of the blink object depends on it.
    Phone::IsSupprotStencil = stencil;
    blink->StartBlink();
    blink->StartBlink();
    // 180 is half the 300 width plus half the light's 60, so the sweep begins and ends with the
    // light just outside.
    EXPECT_FLOAT_EQ(blink->startPos.x, -180);
    EXPECT_FLOAT_EQ(blink->endPos.x, 180);
    EXPECT_EQ(engine::Tweens::ActiveCount(), 2) << "a second start replaces the first sweep and pulse";
    h.Advance(1);
    EXPECT_GT(button.transform().localScale().x, 1.0f) << "the button pulses";
    // Without stencil the blink object is hidden, yet the pulse goes on because it scales the
    // parent button.
    EXPECT_EQ(blinkObject.activeSelf(), stencil);
    blink->StopBlink_Scale();
    EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
    EXPECT_FLOAT_EQ(button.transform().localScale().x, 1.0f);
    EXPECT_FALSE(light.activeSelf());
  }
  // The flag is static and would carry over into later tests. EXPECT failures do not return early,
  // so this line is still reached.
  Phone::IsSupprotStencil = true;
}
