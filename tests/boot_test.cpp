#include <gtest/gtest.h>

#include "engine/testing/harness.h"
#include "game/lockup.h"

using namespace engine;
using engine::testing::Harness;

TEST(Boot, MainSceneStartsHeadlessAndRuns) {
  Harness h(lockup::Definition());
  ASSERT_TRUE(h.booted());
  EXPECT_NE(h.Find("Global"), nullptr);
  h.Step();
  EXPECT_NE(h.Find("Canvas/Loading"), nullptr) << "the loading screen opens on the first frame";
  h.Advance(2.0);
  EXPECT_NEAR(h.time(), 2.0, 1.0 / 60);
  EXPECT_FALSE(h.LogContains("", LogLevel::Error)) << h.log().front().text;
}

TEST(Boot, StoreKeepsValuesAcrossLaunches) {
  Harness h(lockup::Definition());
  h.prefs().SetInt("CoinNum", 150);
  h.prefs().SetString("PlayerID", "abc");
  h.Relaunch();
  EXPECT_EQ(h.prefs().GetInt("CoinNum"), 150);
  EXPECT_EQ(h.prefs().GetString("PlayerID"), "abc");
  EXPECT_TRUE(std::filesystem::exists(h.dataDir() / "prefs.db"));
}

TEST(Boot, SameSeedSameRun) {
  auto draws = [](uint64_t seed) {
    engine::testing::HarnessOptions o;
    o.seed = seed;
    Harness h(lockup::Definition(), o);
    h.Step(10);
    std::vector<int> out;
    for (int i = 0; i < 8; ++i) out.push_back(h.engine().random().Range(0, 1000));
    return out;
  };
  EXPECT_EQ(draws(5), draws(5));
  EXPECT_NE(draws(5), draws(6));
}

TEST(Boot, HarnessCapturesTheLog) {
  Harness h(lockup::Definition());
  log::Warn("the guard is looking");
  EXPECT_TRUE(h.LogContains("guard is looking", LogLevel::Warning));
  EXPECT_FALSE(h.LogContains("guard is looking", LogLevel::Error));
}
