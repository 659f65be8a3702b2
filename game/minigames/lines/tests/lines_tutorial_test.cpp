// The tutorial hand shows the drawing gesture on the first line-matching level of the table only,
// and goes with the hint half a second after the first press.
#include "lines_fixture.h"

#include "engine/ui/rect_transform.h"

using namespace lockup;
using namespace lockup::testing;

// Runs the first two levels of the type: both show the hint, but only the first may show the
// tutorial.
TEST(LinesTutorial, OnlyOnTheFirstLevelOfTheType) {
  const std::vector<int> levels = LevelsOfType(6);
  ASSERT_GE(levels.size(), 3u);
  for (size_t n = 0; n < 2; ++n) {
    SCOPED_TRACE("line-matching level " + std::to_string(n + 1));
    Board b(levels[n]);
    b.StartPlaying();
    EXPECT_TRUE(b.h.Find("Canvas/LianXian/Hint"));
    const bool first = n == 0;
    ASSERT_EQ(b.h.Find("Canvas/LianXian/Tutorial") != nullptr, first);
    if (first) {
      engine::RectTransform& hand = *b.page().hand;
      const float x0 = hand.anchoredPosition.x;
      b.h.Advance(0.8);
      // 0.8 s is half of the hand's 1.6 s trip of 194 units. The margin of 40 leaves room for the
      // hand having moved already when x0 was read.
      EXPECT_GT(hand.anchoredPosition.x, x0 + 40) << "the hand draws the example line";
      EXPECT_NEAR(hand.anchoredPosition.y, UILianXian::kHandFrom.y, 1e-3);
      // One more full trip takes the hand past its end, so staying within the range shows that it
      // restarted.
      b.h.Advance(UILianXian::kHandTime);
      EXPECT_GE(hand.anchoredPosition.x, UILianXian::kHandFrom.x);
      EXPECT_LE(hand.anchoredPosition.x, UILianXian::kHandTo.x) << "and starts again";
    }
    engine::testing::PointerDown(b.h.engine(), b.Picture(true, 0));
    // 0.4 s and then 0.6 s after the press lie on either side of the half-second delay.
    b.h.Advance(0.4);
    EXPECT_TRUE(b.h.Find("Canvas/LianXian/Hint")) << "the hint waits half a second";
    b.h.Advance(0.2);
    EXPECT_FALSE(b.h.Find("Canvas/LianXian/Hint"));
    EXPECT_FALSE(b.h.Find("Canvas/LianXian/Tutorial"));
    engine::testing::PointerUp(b.h.engine(), b.Picture(true, 0));
  }
}
