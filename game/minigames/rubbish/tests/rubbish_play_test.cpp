// The rubbish throw played through the pointer: pieces into the bins in turn, a bounce off the
// rim that does not count, the aim line against the real flight, running out with and without a
// filled bin, the key, the analytics.
#include "rubbish_fixture.h"

#include "engine/render/render_system.h"
#include "game/minigames/tests/second_chance.h"
#include "game/services/prefs_manager.h"

using namespace lockup;
using namespace lockup::testing;

// The level gives five pieces for three bins, and this run spends four of them: one into the first
// bin, one miss, then one into each of the other two.
TEST(RubbishPlay, EachBinThatCatchesAPieceMakesWayForTheNextAndTheLastWins) {
  ASSERT_GT(LevelOf("Level_9_1"), 0);
  Rubbish f("Level_9_1");
  const std::string level = std::to_string(LevelOf("Level_9_1"));
  f.StartPlaying();
  EXPECT_EQ(f.h.engine().Get<engine::QualitySettings>().shadowDistance, RengPingZiManager::kShadowDistance);
  EXPECT_EQ(f.Left(), "x5");
  EXPECT_TRUE(f.bin(0).object().activeSelf());
  EXPECT_FALSE(f.bin(1).object().activeSelf()) << "only the first bin at the start";
  EXPECT_TRUE(f.h.Find("Canvas/RengZhiTuan/Hint"));

  const engine::Vec2 aim = f.AimFor(f.bin(0).trigger->transform().position() + engine::Vec3(0, 0.3f, 0));
  const engine::Vec2 at = f.Hold(aim);
  EXPECT_TRUE(f.bin(0).Highlighted()) << "the aim line ends in the bin";
  engine::testing::PointerUp(f.h.engine(), at);
  EXPECT_TRUE(f.Playing("throw"));
  EXPECT_EQ(f.Left(), "x4");
  EXPECT_FALSE(f.line().object().activeSelf()) << "no line while the piece flies";
  EXPECT_FALSE(f.bin(0).Highlighted());
  ASSERT_TRUE(f.h.RunUntil([&] { return !f.bin(0).isShow; }, 4)) << "the bin never caught the piece";
  EXPECT_TRUE(f.Playing("13_ZhiTuan"));
  EXPECT_TRUE(f.Logged({"RengZhiTuan", "Level_9_1", "Bin1_1"}));
  std::vector<Event> buzz;
  for (auto& c : f.host().CallsTo("vibrate")) buzz.push_back(c.args);
  EXPECT_EQ(buzz, (std::vector<Event>{{40, 15}}));
  EXPECT_EQ(f.m().index, 0);
  // From the catch the times add up: by 0.65 s the next bin is current, by 1.10 s it accepts
  // pieces, and by 1.40 s the first one is inactive.
  f.h.Advance(0.65);
  EXPECT_EQ(f.m().index, 1);
  EXPECT_TRUE(f.bin(1).object().activeSelf()) << "the next bin grows in";
  EXPECT_FALSE(f.bin(1).isShow) << "and takes nothing until it has grown";
  f.h.Advance(0.45);
  EXPECT_TRUE(f.bin(1).isShow);
  f.h.Advance(0.3);
  EXPECT_FALSE(f.bin(0).object().activeSelf()) << "the filled bin has gone";

  f.ThrowAway();  // a miss costs a piece
  ASSERT_TRUE(f.h.RunUntil([&] { return f.ctrl().laji != nullptr; }, 2));
  f.ThrowInto(1);
  ASSERT_TRUE(f.h.RunUntil([&] { return f.m().index == 2 && f.bin(2).isShow; }, 5));
  // The number after the underscore starts again with each bin: the miss and the catch make 2
  // here, and the last bin gets 1 although it takes the fourth throw of the level.
  EXPECT_TRUE(f.Logged({"RengZhiTuan", "Level_9_1", "Bin2_2"})) << "two throws for the second bin";
  f.ThrowInto(2);
  ASSERT_TRUE(f.h.RunUntil([&] { return f.Logged({"RengZhiTuan", "Level_9_1", "Bin3_1"}); }, 5))
      << "the last bin takes the first piece thrown at it";
  EXPECT_FALSE(f.line().object().activeSelf()) << "no aim line once the last bin is filled";
  EXPECT_FALSE(f.ctrl().laji) << "and no piece in hand";
  f.h.Advance(1.2);
  EXPECT_EQ(f.m().index, 3);
  EXPECT_FALSE(f.line().object().activeSelf()) << "nor a new one behind the win";
  EXPECT_FALSE(f.ctrl().laji);
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Completed", 8));
  EXPECT_EQ(f.StoredLevel(), LevelOf("Level_9_1") + 1);
  EXPECT_TRUE(f.Logged({Global::LevelRange(LevelOf("Level_9_1")), "level_complete", level}));
}

TEST(RubbishPlay, APieceThatBouncesOffTheRimAndOutDoesNotCount) {
  Rubbish f("Level_9_1");
  f.StartPlaying();
  // The top of the far wall, from the front: the piece strikes the rim and flies on.
  const LaJiTong& bin = f.bin(0);
  const engine::Vec3 rim = bin.transform().position() + engine::Vec3(0, 0.66f, 0.36f);
  engine::Rigidbody* piece = f.Throw(f.AimFor(rim));
  ASSERT_TRUE(piece);
  bool touched = false;
  // The predicate returns false throughout, so RunUntil runs its full 3 s and serves to look at
  // the piece at each step. Once touched is set it stays set, so a brief stay in the region around
  // the rim is enough.
  f.h.RunUntil(
      [&] {
        if (piece->position().z > bin.transform().position().z + 0.2f && piece->position().y < 0.9f) touched = true;
        return false;
      },
      3);
  EXPECT_TRUE(touched) << "the piece reached the rim";
  EXPECT_GT(piece->position().z, bin.transform().position().z + 0.35f) << "and ended beyond the bin";
  EXPECT_TRUE(f.bin(0).isShow) << "the bin still waits";
  EXPECT_EQ(f.m().index, 0);
  EXPECT_TRUE(f.Events().empty());
}

TEST(RubbishPlay, TheAimLineEndsWhereThePieceLands) {
  Rubbish f("Level_9_1");
  f.StartPlaying();
  struct Case {
    float yaw, strength;
  };
  // Away from the bins, onto the floor, at several turns and strengths.
  const Case cases[] = {{-40, 5}, {-35, 20}, {-25, 35}, {35, 12}, {30, 30}};  // five: the pieces of a level
  for (const Case& c : cases) {
    // The yaw is an offset from the resting aim originX, while the strength is given as it is.
    const engine::Vec2 at = f.Hold({f.ctrl().originX + c.yaw, c.strength});
    // Read before the release, because the line is hidden while the piece flies.
    const engine::Vec3 end = f.line().End();
    // The pointer is taken while the piece is still in hand; after the release laji is empty until
    // the next piece comes.
    engine::Rigidbody* piece = f.ctrl().laji.get();
    engine::testing::PointerUp(f.h.engine(), at);
    ASSERT_TRUE(piece);
    // Where it first touches the floor: its lowest point reaches the line's end height.
    engine::Vec3 landed(0);
    // The velocity test keeps the rising start of the flight from counting. With the line ending
    // at height 0, the piece has landed once its centre is at 0.10 or lower: 0.09 down to its
    // lowest point and 0.01 of tolerance.
    ASSERT_TRUE(f.h.RunUntil(
        [&] {
          landed = piece->position();
          return piece->velocity().y <= 0 && landed.y - 0.09f <= end.y + 0.01f;
        },
        4));
    const float off = glm::length(engine::Vec2(landed.x - end.x, landed.z - end.z));
    EXPECT_LT(off, 0.2f) << "yaw " << c.yaw << " strength " << c.strength << ": line ends at " << end.x << ", " << end.z
                         << ", the piece lands at " << landed.x << ", " << landed.z;
    // No sixth piece follows the last case, so the wait may run out there and its result is not
    // asserted.
    f.h.RunUntil([&] { return f.ctrl().laji != nullptr; }, 3);
  }
}

// Drags far past both ends show the clamps: x stays within originX - 50 and originX + 60, y within
// 0 and 165. The expected speeds fit 2.85 + 0.2 * y, so 165 gives 2.85 + 33 = 35.85 and 0 gives
// 2.85. The pitch shows in dir.y, as the sine of 30 degrees is 0.5.
TEST(RubbishPlay, VerticalDragsChangeOnlyTheStrengthWithinTheirLimits) {
  Rubbish f("Level_9_1");
  f.StartPlaying();
  const engine::Vec2 at = f.Hold({f.ctrl().originX + 500, 1000});
  EXPECT_FLOAT_EQ(f.ctrl().x, f.ctrl().originX + 60);
  EXPECT_FLOAT_EQ(f.ctrl().y, 165);
  EXPECT_FLOAT_EQ(f.ctrl().speed, 35.85f);
  EXPECT_NEAR(f.ctrl().dir.y, 0.5f, 1e-5) << "the launch pitch stays 30 degrees";
  engine::testing::PointerMove(f.h.engine(), at + engine::Vec2(-5000, -5000));
  EXPECT_FLOAT_EQ(f.ctrl().x, f.ctrl().originX - 50);
  EXPECT_FLOAT_EQ(f.ctrl().y, 0);
  EXPECT_FLOAT_EQ(f.ctrl().speed, 2.85f);
  EXPECT_NEAR(f.ctrl().dir.y, 0.5f, 1e-5);
}

TEST(RubbishPlay, RunningOutAfterFillingABinOffersOnePiecePerBinLeft) {
  Rubbish f("Level_9_1");
  f.StartPlaying();
  f.ThrowInto(0);
  ASSERT_TRUE(f.h.RunUntil([&] { return f.m().index == 1 && f.bin(1).isShow; }, 5));
  // One piece went into the first bin, so four misses use up the five.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(f.h.RunUntil([&] { return f.ctrl().laji != nullptr; }, 2));
    f.ThrowAway();
  }
  EXPECT_EQ(f.Left(), "x0");
  f.h.Advance(3.5);
  EXPECT_FALSE(f.h.Find("Canvas/Final")) << "the loss waits 4 s after the last throw";
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/BtnAdRetry", 3));
  EXPECT_TRUE(f.Logged({"RengZhiTuan", "Level_9_1", "Bin2_4"}));
  // Empties the recorded calls so that the closing loop sees only what the second chance logs.
  f.host().ClearCalls();
  // Kept to check that the second chance goes on with the same manager object, not a newly built
  // one.
  RengPingZiManager* game = &f.m();
  TakeSecondChance(f, kRubbish);
  EXPECT_EQ(&f.m(), game);
  EXPECT_EQ(f.m().maxBallCount, 2) << "one piece per bin left";
  EXPECT_EQ(f.Left(), "x2");
  EXPECT_EQ(f.m().index, 1) << "the filled bin stays filled";
  f.ThrowInto(1);
  ASSERT_TRUE(f.h.RunUntil([&] { return f.m().index == 2 && f.bin(2).isShow; }, 5));
  f.ThrowInto(2);
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Completed", 8));
  for (const Event& e : f.Events()) EXPECT_NE(e[0], engine::HostValue("RengZhiTuan")) << "no bin events in a second chance";
}

TEST(RubbishPlay, RunningOutWithoutFillingABinIsAPlainLoss) {
  Rubbish f("Level_9_1");
  f.StartPlaying();
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(f.h.RunUntil([&] { return f.ctrl().laji != nullptr; }, 2));
    f.ThrowAway();
  }
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Failed", 6));
  // The extra 3 s would let a late retry button appear, so its absence is not just a matter of
  // timing.
  f.h.Advance(3);
  EXPECT_FALSE(f.h.Find("Canvas/Final/BtnAdRetry"));
  EXPECT_TRUE(f.Logged({"RengZhiTuan", "Level_9_1", "Bin1_5"}));
  EXPECT_EQ(f.StoredLevel(), LevelOf("Level_9_1"));
}

TEST(RubbishPlay, TheKeyInASecondBinCountsTowardsTheKeyChest) {
  Rubbish f("Level_9_2");
  f.StartPlaying();
  ASSERT_TRUE(f.m().key);
  EXPECT_TRUE(f.m().isShowKey);
  // The later counts are compared with this starting value, so the test does not depend on the
  // keys already stored.
  const int keys = PrefsManager::Instance()->KeyCount();
  f.ThrowInto(0);
  ASSERT_TRUE(f.h.RunUntil([&] { return f.m().index == 1 && f.bin(1).isShow; }, 5));
  EXPECT_EQ(PrefsManager::Instance()->KeyCount(), keys) << "the first bin holds no key";
  EXPECT_TRUE(f.m().key->activeInHierarchy());
  f.ThrowInto(1);
  // Waiting for isShow to drop, not for the index to move on, shows that the key is counted at the
  // catch itself.
  ASSERT_TRUE(f.h.RunUntil([&] { return !f.bin(1).isShow; }, 5));
  EXPECT_EQ(PrefsManager::Instance()->KeyCount(), keys + 1);
  EXPECT_FALSE(f.m().key->activeSelf());
  EXPECT_TRUE(f.Playing("getKey"));
}

TEST(RubbishPlay, TheArcClearsTheCratesToTheBinBehindThem) {
  Rubbish f("Level_9_3");
  f.StartPlaying();
  f.ThrowInto(0);
  // The flight itself is not inspected: the index advances after a catch, so reaching 1 shows that
  // the piece got past the crates.
  ASSERT_TRUE(f.h.RunUntil([&] { return f.m().index == 1; }, 5)) << "the piece went over the crates into the bin";
}

