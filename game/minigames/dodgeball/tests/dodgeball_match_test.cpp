// Dodgeball matches on the main scene, played with drags on the match's touch area.
#include "dodgeball_fixture.h"

#include "engine/anim/animator.h"
#include "engine/render/render_system.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
int First(bool throwing) {
  auto levels = DodgeballLevels(throwing);
  return levels.empty() ? 0 : levels.front();
}
}  // namespace

TEST(DodgeballMatch, ThrowingModeTheBottlePicksThePlayerAndHittingAllFourWins) {
  const int level = First(true);
  ASSERT_GT(level, 0) << "the level table has no throwing-mode dodgeball level";
  Match f(level);
  f.StartPlaying();
  EXPECT_EQ(f.h.engine().Get<engine::QualitySettings>().shadowDistance, ZaRenManager::kShadowDistance);
  EXPECT_FLOAT_EQ(f.m().spinBottle->angle, 72.0f * float(f.m().playerPlace())) << "the bottle points at the player";
  f.UntilLive();
  EXPECT_TRUE(f.h.Find("Canvas/ZaLanQiu/Hint1"));
  EXPECT_FALSE(f.h.Find("Canvas/ZaLanQiu/Hint2"));
  EXPECT_FALSE(f.player().isRunner) << "the player throws";
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(f.ai(i).isRunner);
  ASSERT_TRUE(f.BotUntil([&] { return f.h.Find("Canvas/Final/Completed") != nullptr; }));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(f.ai(i).IsDead) << "runner " << i;
  EXPECT_GE(f.Vibrations(40, 15), 4) << "every hit buzzes";
  EXPECT_EQ(f.StoredLevel(), level + 1);
  EXPECT_TRUE(f.Logged({"Level1-50", "level_complete", std::to_string(level)}));
}
