/*
 * Boots the full game definition in a test harness and drives it by hand with Step and Advance,
 * then looks at the scene, the store, the log and the random numbers. Each run builds its own
 * Harness, so no test leans on another. The later tests compare whole runs: they turn what
 * happened into numbers or text and expect the same seed to give the same result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/render_system.h"
#include "engine/testing/harness.h"
#include "game/flow/global.h"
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
  // The streamed text is evaluated only when the check fails, so front() is not called on the
  // empty log of a quiet run.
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
    // Random numbers the game uses up in these ten frames shift the ones read below, so the
    // comparison covers the game's own draws too.
    h.Step(10);
    std::vector<int> out;
    for (int i = 0; i < 8; ++i) out.push_back(h.engine().random().Range(0, 1000));
    return out;
  };
  EXPECT_EQ(draws(5), draws(5));
  EXPECT_NE(draws(5), draws(6));
}

// Where every active object stands, with the next random numbers: what the game did.
std::string Fingerprint(Harness& h) {
  std::string out;
  std::function<void(Transform&)> walk = [&](Transform& t) {
    // An inactive object leaves out its whole subtree, even children that are active themselves.
    if (!t.object().activeSelf()) return;
    Vec3 p = t.position();
    // Rounded to hundredths: 1.234 becomes 123.
    out += t.object().name() + "@" + std::to_string(std::lround(p.x * 100)) + "," + std::to_string(std::lround(p.y * 100)) +
           "," + std::to_string(std::lround(p.z * 100)) + ";";
    for (Transform* c : t.children()) walk(*c);
  };
  for (SceneObject* root : h.engine().scene().roots()) walk(root->transform());
  // These draws move the engine's generator on, so runs being compared must take their
  // fingerprints at the same moments.
  for (int i = 0; i < 4; ++i) out += std::to_string(h.engine().random().Range(0, 1000)) + " ";
  return out;
}

// A run that draws nothing (as --headless and --autoplay runs do) plays exactly like one that draws.
TEST(Boot, DrawingOrNotTheGamePlaysTheSame) {
  auto run = [](bool draw) {
    engine::testing::HarnessOptions o;
    o.seed = 9;
    o.draw = draw;
    Harness h(lockup::Definition(), o);
    EXPECT_EQ(h.engine().Get<RenderSystem>().drawing(), draw);
    h.Advance(4.0);  // loading, then the main screen
    std::string shown = Fingerprint(h);
    if (auto* global = lockup::Global::Instance()) global->PlayGame();
    h.Advance(3.0);
    return std::make_pair(shown, Fingerprint(h));
  };
  auto drawn = run(true), blind = run(false);
  EXPECT_EQ(drawn.first, blind.first);
  EXPECT_EQ(drawn.second, blind.second);
  EXPECT_NE(drawn.first, drawn.second) << "the level started and moved things";
}

TEST(Boot, HarnessCapturesTheLog) {
  Harness h(lockup::Definition());
  log::Warn("the guard is looking");
  // The same text must be found as a warning and not as an error, so the level counts in the
  // search.
  EXPECT_TRUE(h.LogContains("guard is looking", LogLevel::Warning));
  EXPECT_FALSE(h.LogContains("guard is looking", LogLevel::Error));
}
