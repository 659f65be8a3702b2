// The board's scoring on its own: each ring at its bounds, and the segments across their edges.
#include <gtest/gtest.h>

#include <cmath>

#include "game/minigames/darts/darts_bot.h"
#include "game/minigames/darts/fei_biao_pan.h"
#include "game/minigames/tests/content_check.h"

using namespace lockup;

namespace {
// A point at distance r, theta degrees from the top towards -x of the board's centre frame.
int ScoreAtPolar(float r, float theta) {
  // Positive angles go towards -x, the same convention the play tests use to hold the aim, so a
  // given r and theta name the same spot in both.
  const float a = theta * 3.14159265f / 180;
  return FeiBiaoPan::ScoreAt(-r * std::sin(a), r * std::cos(a), r);
}
}  // namespace

TEST(DartsScore, RingsAtTheirBounds) {
  struct Case {
    float r, theta;
    int score;
  };
  // The bull ends just before 0.035 and the 25 ring just before 0.064, while the treble (0.306 to
  // 0.344) and the double (0.494 to 0.525) include both ends. The later rows check multiples away
  // from the top: 0.32 at 126 degrees is 3 x 15 = 45, and 0.5 at 270 degrees is 2 x 11 = 22.
  const Case cases[] = {
      {0, 0, 50},         {0.03f, 0, 50},     {0.0349f, 200, 50}, {0.035f, 0, 25},     {0.05f, 0, 25},
      {0.0639f, 90, 25},  {0.064f, 0, 20},    {0.2f, 0, 20},      {0.3059f, 0, 20},    {0.306f, 0, 60},
      {0.32f, 0, 60},     {0.344f, 0, 60},    {0.3441f, 0, 20},   {0.4939f, 0, 20},    {0.494f, 18, 2},
      {0.50f, 18, 2},     {0.525f, 0, 40},    {0.5251f, 0, 0},    {0.9f, 0, 0},        {0.2f, 90, 6},
      {0.32f, 180, 9},    {0.5f, 270, 22},    {0.2f, 342, 5},     {0.32f, 126, 45},
  };
  for (const Case& c : cases) EXPECT_EQ(ScoreAtPolar(c.r, c.theta), c.score) << "r " << c.r << " at " << c.theta;
}

TEST(DartsScore, SegmentsAcrossTheirEdges) {
  struct Case {
    float theta;
    int value;
  };
  // Segment k spans 18k - 9 to 18k + 9 degrees.
  const Case cases[] = {
      {8.9f, 20},   {9.1f, 1},    {26.9f, 1},   {27.1f, 18},  {350.9f, 5},  {351.1f, 20},
      {359.9f, 20}, {170.9f, 17}, {171.1f, 3},  {188.9f, 3},  {189.1f, 19}, {260.9f, 8},  {261.1f, 11},
  };
  // Distance 0.2 lies in a single ring, so the score is the segment's plain number.
  for (const Case& c : cases) EXPECT_EQ(ScoreAtPolar(0.2f, c.theta), c.value) << c.theta << " degrees";
}

// An angle midway between two segments rounds to the even index: 27 / 18 = 1.5 gives 2, and 333 /
// 18 = 18.5 gives 18. At 351 degrees 19.5 rounds to 20, which must wrap round to 0.
TEST(DartsScore, HalfwayGoesToTheEvenSegment) {
  const std::pair<float, int> cases[] = {{9, 0}, {27, 2}, {45, 2}, {63, 4}, {81, 4}, {351, 0}, {333, 18}};
  for (auto [theta, k] : cases) EXPECT_EQ(FeiBiaoPan::SegmentIndex(theta), k) << theta;
}

// The share is the points missing divided by the darts left, 80 / 4 = 20. It holds at 11.9 of
// waiting and drops to 18 at 12, then to 17 at 16.
TEST(DartsBot, AsksForAnEvenShareAndLessTheLongerItWaits) {
  EXPECT_EQ(DartsBot::Wanted(60, 5, 0), 12);
  EXPECT_EQ(DartsBot::Wanted(80, 4, 11.9f), 20);
  EXPECT_EQ(DartsBot::Wanted(80, 4, 12), 18);
  EXPECT_EQ(DartsBot::Wanted(80, 4, 16), 17);
  EXPECT_EQ(DartsBot::Wanted(7, 1, 0), 7);
  EXPECT_EQ(DartsBot::Wanted(0, 3, 0), 0);
}


// The content check names the level's file, the object and the field of what a darts game lacks.
TEST(DartsContentRule, ALevelWithoutABoardOrATargetIsReported) {
  engine::testing::TempDir dir;
  // The typeid column leads to the level files below, 8 to Level_8_8 and 9 to Level_8_9.
  dir.Write("Data/Level.csv", "order\n*,id,type,typeid\n*,1,8,8\n*,2,8,9\n");
  // The two levels lack opposite things: this one has a hand and a dart but no board and a zero
  // target, the other has a board without a centre and neither hand nor dart.
  dir.Write("Levels/Level_8_8.template.json", R"({"name": "Level_8_8",
    "components": [{"type": "RengFeiBiaoManager", "feiBiao": "MiniGames/Darts/FeiBiao", "feiBiaoShou": {"ref": "Hand"},
                    "targetScore": 0}],
    "children": [{"name": "Hand", "components": [{"type": "FeiBiaoShou"}]}]})");
  dir.Write("Levels/Level_8_9.template.json", R"({"name": "Level_8_9",
    "components": [{"type": "RengFeiBiaoManager", "feiBiaoPan": {"ref": "Board"}}],
    "children": [{"name": "Board", "components": [{"type": "FeiBiaoPan"}]}]})");
  const lockup::testing::ContentCheck check(dir);
  auto has = [&](const std::string& text) { return check.Has(text); };
  EXPECT_TRUE(has("Levels/Level_8_8.template.json: Level_8_8: RengFeiBiaoManager: feiBiaoPan: no board (FeiBiaoPan)"));
  EXPECT_TRUE(has("Levels/Level_8_8.template.json: Level_8_8: RengFeiBiaoManager: targetScore: no target score to reach (0)"));
  // The hand is present in this level, so the check must not complain about it.
  EXPECT_FALSE(has("Level_8_8: RengFeiBiaoManager: feiBiaoShou"));
  EXPECT_TRUE(has("Levels/Level_8_9.template.json: Level_8_9: RengFeiBiaoManager: feiBiaoPan: the board has no centre"));
  EXPECT_TRUE(has("Levels/Level_8_9.template.json: Level_8_9: RengFeiBiaoManager: feiBiaoShou: no throwing hand"));
  EXPECT_TRUE(has("Levels/Level_8_9.template.json: Level_8_9: RengFeiBiaoManager: feiBiao: no dart template"));
  // The errors found are printed just when an expectation failed, to show how the wording differs.
  if (::testing::Test::HasFailure())
    for (auto& e : check.errors) std::printf("%s\n", e.c_str());
}
