// An escape level opened in a scene without the level flow (EscapeAlone: the level, its screen and
// the audio player) starts at once and plays through the pointer; it logs nothing, shows no key,
// and its end goes to the level flow's reload (the game's first scene).
#include "escape_fixture.h"

using namespace lockup;
using namespace lockup::testing;

TEST(EscapeAlone, ALevelOnItsOwnPlaysWithoutTheLevelFlow) {
  engine::testing::HarnessOptions o;
  o.contentRoots = TestContent();
  o.scene = "EscapeAlone";
  Harness h(Definition(), o);
  h.Step(2);
  ASSERT_FALSE(Global::Instance());
  YueYuManager* m = YueYuManager::Instance();
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->IsGameStart) << "started at once";
  ASSERT_TRUE(m->key) << "the laundry hall places a key";
  EXPECT_FALSE(m->key->activeSelf()) << "no key without the level flow to count it";
  EXPECT_FALSE(m->isShowKey);
  ASSERT_TRUE(h.RunUntil([&] { return m->yuJingIndex >= m->hideIndex && m->yuJing->IsMoving; }, 5));
  ASSERT_TRUE(h.Press(kTouch));
  EXPECT_TRUE(m->player->IsMoving);
  ASSERT_TRUE(h.RunUntil([&] { return !m->player->IsMoving; }, 4));
  EXPECT_EQ(m->hideIndex, 2);
  EXPECT_FALSE(m->key->activeSelf());
  // Left alone, the clock runs out; the loss logs nothing and opens the scene afresh.
  ASSERT_TRUE(h.RunUntil([&] { return m->IsGameOver; }, m->gameTime + 1));
  for (auto& c : engine::testing::GetTestHost(h.engine()).CallsTo("flurryLogEventMap"))
    EXPECT_NE(c.args[0].AsString(""), "YueYu") << "no outcome event without the level flow";
  engine::Ref<YueYuManager> lost(m);
  ASSERT_TRUE(h.RunUntil([&] { return !lost; }, 3)) << "the end reloads: this level is gone";
  // The reload meets the audio player that lives on: only its duplicate is reported.
  for (auto& line : h.log()) {
    if (line.text.find("more than one instance") == std::string::npos) {
      EXPECT_LT(line.level, engine::LogLevel::Error) << line.text;
    }
  }
}
