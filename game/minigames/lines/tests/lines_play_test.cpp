// Line matching on the main scene, drawn with the pointer: a right line stays green, anything
// else is wiped, three pairs win; the edge cases of where a line starts and ends.
#include "lines_fixture.h"

#include "engine/anim/animator.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect_transform.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

// The right picture that pairs with left picture i.
int Partner(Board& b, int i) { return b.m().answer[size_t(i)]; }

}  // namespace

// Follows one right line through its whole life: state, colour, vibration, the shake's end and its
// staying on the board.
TEST(Lines, ARightLineStaysGreen) {
  Board b("Level_6_1");
  b.StartPlaying();
  EXPECT_EQ(b.h.engine().Get<engine::QualitySettings>().shadowDistance, LianXianManager::kShadowDistance);
  // Read before the line is drawn, because the pair's shake changes the scale.
  const engine::Vec3 size = b.m().right[size_t(Partner(b, 0))]->transform().localScale();
  b.Draw(true, 0, false, Partner(b, 0));
  EXPECT_EQ(b.m().lineIndex, 1);
  EXPECT_TRUE(b.m().leftCheck[0]);
  EXPECT_TRUE(b.m().rightCheck[size_t(Partner(b, 0))]);
  EXPECT_TRUE(b.Green(0)) << "green";
  EXPECT_GT(b.Points(0), 10) << "the line follows the finger";
  EXPECT_EQ(b.m().startIndex, -1);
  EXPECT_TRUE(b.host().CallsTo("vibrate").size() + b.host().CallsTo("Vibrate").size() >= 1);
  // The shake lasts 0.3 s, so at 0.35 s the scale must be back to the value read above.
  b.h.Advance(0.35);
  EXPECT_EQ(b.m().right[size_t(Partner(b, 0))]->transform().localScale(), size) << "the shake ends where it began";
  b.h.Advance(2);
  EXPECT_EQ(b.Points(0), b.Line(0).poses.size()) << "and it stays";
  EXPECT_GT(b.Points(0), 10);
  EXPECT_FALSE(b.h.Find("Canvas/Final"));
}

// Each case gets a fresh board and must leave no trace: no pair, no points, no start. A right line
// drawn afterwards then has to work, which shows that the failed one did not use up its slot.
TEST(Lines, LinesThatChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(Board&)> draw;
  };
  // The wrong partner is the next index, wrapped: partner 2 gives 0. A line from a left picture is
  // only compared with right ones, so the same-side and back-to-start cases find no pair. The
  // off-board case ends 1.5 units from its picture, ten times the reach. The last case presses on
  // no picture, so even a release on a right one counts for nothing.
  const std::vector<Case> cases{
      {"to a wrong partner", [](Board& b) { b.Draw(true, 0, false, (Partner(b, 0) + 1) % 3); }},
      {"to a picture on the same side", [](Board& b) { b.Draw(true, 0, true, 1); }},
      {"back to where it began", [](Board& b) { b.Draw(true, 1, true, 1); }},
      {"off the board", [](Board& b) { b.Draw(b.Picture(false, 2), b.Screen(b.World(false, 2) + engine::Vec3(1.2f, 0.9f, 0))); }},
      {"from between the pictures", [](Board& b) { b.Draw(b.Screen((b.World(true, 0) + b.World(false, 0)) * 0.5f), b.Picture(false, Partner(b, 0))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board b("Level_6_1");
    b.StartPlaying();
    c.draw(b);
    EXPECT_EQ(b.m().lineIndex, 0);
    EXPECT_EQ(b.Points(0), 0) << "wiped";
    EXPECT_EQ(b.m().startIndex, -1);
    EXPECT_EQ(b.m().leftCheck, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(b.m().rightCheck, (std::vector<bool>{false, false, false}));
    // The next line is drawn with the same line object.
    b.Draw(true, 2, false, Partner(b, 2));
    EXPECT_EQ(b.m().lineIndex, 1);
    EXPECT_GT(b.Points(0), 10);
    EXPECT_TRUE(b.Green(0));
  }
}

// Draws the finished pair again from its right end. CheckStart skips pictures already marked, so
// the second line object receives no point.
TEST(Lines, AConnectedPictureStartsNoLine) {
  Board b("Level_6_1");
  b.StartPlaying();
  b.Draw(true, 0, false, Partner(b, 0));
  ASSERT_EQ(b.m().lineIndex, 1);
  b.Draw(false, Partner(b, 0), true, 0);
  EXPECT_EQ(b.m().lineIndex, 1);
  EXPECT_EQ(b.Points(1), 0) << "nothing was drawn from it";
}

TEST(Lines, ThreePairsWin) {
  const int level = LevelOf("Level_6_2");
  ASSERT_GT(level, 0);
  Board b(level);
  b.StartPlaying();
  // From the right as well as from the left.
  b.Draw(true, 0, false, Partner(b, 0));
  // Begun on the right picture, this pair goes through the other branch of CheckEnd than its two
  // neighbours.
  b.Draw(false, Partner(b, 1), true, 1);
  EXPECT_FALSE(b.h.Find("Canvas/LianXian/Nice"));
  b.Draw(true, 2, false, Partner(b, 2));
  EXPECT_EQ(b.m().lineIndex, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(b.Green(i)) << "line " << i;
  EXPECT_TRUE(b.h.Find("Canvas/LianXian/Nice")) << "the banner";
  EXPECT_TRUE(b.Playing("complete"));
  ASSERT_TRUE(b.m().passAnim->object().activeInHierarchy()) << "the stamp";
  b.h.Step(2);
  EXPECT_TRUE(b.m().passAnim->GetCurrentAnimatorStateInfo(0).IsName("Stamp"));
  EXPECT_LT(b.m().passAnim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f) << "from its beginning";
  const double won = b.h.time();
  // Drawn while the delayed win is still pending: lineIndex is already 3, so the press must be
  // ignored and not reach for a fourth line.
  b.Draw(true, 0, false, 0);  // after the end
  EXPECT_EQ(b.m().lineIndex, 3);
  ASSERT_TRUE(b.h.WaitUntilShown("Canvas/Final/Completed", 3));
  // The clock was read shortly after the third pair, so the measured wait comes out a little under
  // kWinDelay; the tolerance takes that up.
  EXPECT_NEAR(b.h.time() - won, LianXianManager::kWinDelay, 0.1);
  EXPECT_EQ(b.StoredLevel(), level + 1);
}

// The comparison is strict: 0.15 squared is the limit itself and fails, 0.1499 passes. On the
// diagonal, 0.1 each way gives 0.02 and passes, 0.11 gives 0.0242 and fails.
TEST(Lines, AReleaseExactlyOnTheReachDoesNotCount) {
  const engine::Vec3 c(0, 0, 0);
  struct Case {
    engine::Vec3 offset;
    bool counts;
  };
  const Case cases[] = {{{0.15f, 0, 0}, false}, {{0, -0.15f, 0}, false}, {{0.1499f, 0, 0}, true},
                        {{0.1f, 0.1f, 0}, true}, {{0.11f, 0.11f, 0}, false}, {{0, 0, 0}, true}};
  for (const Case& k : cases)
    EXPECT_EQ(LianXianManager::Within(c, c + k.offset, 0.0225f), k.counts) << k.offset.x << ", " << k.offset.y;
  // Through the pointer: just short of the reach and just past it.
  for (const auto& [dx, counts] : {std::pair{0.152f, false}, std::pair{0.145f, true}}) {
    SCOPED_TRACE(dx);
    Board b("Level_6_1");
    b.StartPlaying();
    const engine::Vec3 partner = b.World(false, Partner(b, 0));
    b.Draw(b.Picture(true, 0), b.Screen(partner - engine::Vec3(dx, 0, 0)));
    EXPECT_EQ(b.m().lineIndex, counts ? 1 : 0);
  }
}

TEST(Lines, APressInReachOfTwoPicturesTakesTheLowerIndexAndThenTheLeft) {
  Board b("Level_6_2");
  b.StartPlaying();
  ASSERT_NE(Partner(b, 0), 0) << "the release beside right 0 must not make a pair";
  // Right 0 moved beside left 0 (12 canvas units are 0.12 on the board): the same index, so the left one.
  auto* r0 = b.m().right[0]->GetComponent<engine::RectTransform>();
  auto* l0 = b.m().left[0]->GetComponent<engine::RectTransform>();
  auto* l1 = b.m().left[1]->GetComponent<engine::RectTransform>();
  r0->anchoredPosition = l0->anchoredPosition + engine::Vec2(12, 0);
  b.h.Step(1);
  ASSERT_NEAR(glm::length(b.World(false, 0) - b.World(true, 0)), 0.12f, 1e-4);
  // The pictures are 0.12 apart, so 0.06 is the midpoint and within the reach of both; only the
  // order of the tests in CheckStart decides.
  engine::testing::PointerDown(b.h.engine(), b.Screen(b.World(true, 0) + engine::Vec3(0.06f, 0, 0)));
  EXPECT_EQ(b.m().startIndex, 0);
  EXPECT_TRUE(b.m().isLeft);
  // Ends the first line and puts startIndex back to -1, so the checks after the second press
  // cannot pass on old state.
  engine::testing::PointerUp(b.h.engine(), b.Screen(b.World(true, 0) + engine::Vec3(0.06f, 0, 0)));
  // Right 0 beside left 1: the lower index, so the right one.
  r0->anchoredPosition = l1->anchoredPosition + engine::Vec2(12, 0);
  b.h.Step(1);
  ASSERT_NEAR(glm::length(b.World(false, 0) - b.World(true, 1)), 0.12f, 1e-4);
  engine::testing::PointerDown(b.h.engine(), b.Screen(b.World(true, 1) + engine::Vec3(0.06f, 0, 0)));
  EXPECT_EQ(b.m().startIndex, 0);
  EXPECT_FALSE(b.m().isLeft);
}
