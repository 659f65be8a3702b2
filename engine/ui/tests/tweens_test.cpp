/*
 * Starts tweens on an image, its canvas group and its rectangle, steps the engine frame by frame
 * and reads back the fields the tweens write. One test follows the values half way and to their
 * ends; the other destroys the object under running tweens.
 */
#include "engine/ui/tests/fixtures.h"
#include "engine/ui/tweens.h"

namespace engine::uitest {
namespace {

struct TweenScene {
  TweenScene() {
    Canvas& c = ue.MakeCanvas();
    rt = &ue.Box(c.transform(), "Img", {0, 0}, {100, 100});
    img = rt->object().GetComponent<Image>();
    group = rt->object().AddComponent<CanvasGroup>();
  }
  UiEngine ue;
  RectTransform* rt;
  Image* img;
  CanvasGroup* group;
};

TEST(UiTweens, MoveTheirValuesOverTime) {
  TweenScene s;
  s.img->color = {1, 0, 0, 1};
  s.img->fillAmount = 0;
  UiTweens::Fade(*s.img, 0, 1).SetEase(Ease::Linear);
  UiTweens::FillAmount(*s.img, 1, 1).SetEase(Ease::Linear);
  UiTweens::Fade(*s.group, 0.2f, 1).SetEase(Ease::Linear);
  // The delay of 2 keeps this tween off the colour until the Fade, which changes the alpha of the
  // same image, has ended after 1.
  UiTweens::Color(*s.img, Color(0, 0, 1, 0), 1).SetEase(Ease::Linear).SetDelay(2);
  UiTweens::AnchorPos(*s.rt, {100, -50}, 1).SetEase(Ease::Linear);
  UiTweens::SizeDelta(*s.rt, {300, 200}, 1).SetEase(Ease::Linear);
  s.ue.Step(30);
  EXPECT_NEAR(s.img->color.a, 0.5f, 0.05f);
  EXPECT_NEAR(s.img->fillAmount, 0.5f, 0.05f);
  EXPECT_NEAR(s.group->alpha, 0.6f, 0.05f);
  // The rectangle is laid out as it moves: the transform follows within the same frame.
  EXPECT_NEAR(s.rt->anchoredPosition.x, 50, 5);
  EXPECT_EQ(s.rt->transform().localPosition().x, s.rt->anchoredPosition.x);
  EXPECT_EQ(s.rt->rect().width, s.rt->sizeDelta.x);
  s.ue.Step(40);
  EXPECT_EQ(s.img->color.a, 0);
  EXPECT_EQ(s.img->fillAmount, 1);
  EXPECT_EQ(s.rt->anchoredPosition, Vec2(100, -50));
  EXPECT_EQ(s.rt->rect().size(), Vec2(300, 200));
  EXPECT_NEAR(s.group->alpha, 0.2f, 1e-6f);
  s.ue.Step(120);
  EXPECT_EQ(s.img->color, Color(0, 0, 1, 0));
}

TEST(UiTweens, DieWithTheirComponent) {
  TweenScene s;
  UiTweens::Fade(*s.img, 0, 1);
  UiTweens::AnchorPos(*s.rt, {100, 0}, 1);
  EXPECT_TRUE(Tweens::IsTweening(s.img));
  EXPECT_EQ(Tweens::ActiveCount(), 2);
  s.ue.Step(5);
  // Both tweens target components of this one object, so destroying it has to bring the count from
  // 2 to 0 well before their duration is over.
  s.ue.scene().Destroy(&s.rt->object());
  s.ue.Step(5);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace engine::uitest
