// A kind added in its own folders only (drill/ and content/), as a new mini-game is: the install
// finds its screen and bot through its descriptor and autoplay plays it.

#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/host/testing.h"
#include "engine/testing/harness.h"
#include "game/dev/autoplay.h"
#include "game/flow/global.h"
#include "game/lockup.h"
#include "game/screens/ui_manager.h"

LOCKUP_MINIGAME_KIND(drill);

using namespace lockup;

TEST(NewKind, ItsScreenTakesItsPlaceAndAutoplayWinsItsLevels) {
  ExtraKinds() = {LockupKind_drill()};
  engine::testing::HarnessOptions o;
  o.contentRoots = engine::ContentRootsFor(std::filesystem::path(LOCKUP_SOURCE_DIR) / "tests/kind/content");
  engine::testing::Harness h(Definition(), o);
  engine::testing::GetTestHost(h.engine()).Answer("internalIsVideoAdsReady", false);
  Autoplay& run = Autoplay::Start(h.engine(), 2);
  std::vector<std::string> lines;
  run.print = [&](const std::string& line) { lines.push_back(line); };
  ASSERT_TRUE(h.RunUntil([&] { return h.engine().quitRequested(); }, 120));
  ExtraKinds().clear();

  EXPECT_EQ(h.engine().exitCode(), 0);
  EXPECT_EQ(run.won(), 2);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("Level_42_1  drill  won"), std::string::npos) << lines[0];
  UIManager& ui = *UIManager::Instance();
  ASSERT_NE(ui.GameScreen(42), nullptr);
  EXPECT_EQ(ui.GameScreen(42)->object().name(), "Drill");
  EXPECT_EQ(UIManager::HintFor(42), "Ring the bell!");
  EXPECT_EQ(h.prefs().GetInt("CurLevel"), 3);
}
