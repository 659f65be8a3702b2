// The difficulty report on a two-row table: every row played at every skill for every seed, the
// printed table one line a row, and the novice never winning more often than the expert.

#include <gtest/gtest.h>

#include <sstream>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/testing/harness.h"
#include "game/dev/autoplay.h"
#include "game/dev/difficulty.h"
#include "game/dev/level_launch.h"
#include "game/flow/mini_game_kind.h"
#include "game/flow/global.h"
#include "game/lockup.h"
#include "game/minigames/person_reaction.h"

namespace {

namespace fs = std::filesystem;
using lockup::DifficultyReport;

const fs::path kFixture = fs::path(LOCKUP_SOURCE_DIR) / "tests/fixtures/difficulty";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int Cells(const std::string& line) { return int(std::count(line.begin(), line.end(), '|')) - 1; }

TEST(DifficultyReport, PlaysEveryRowAtEverySkillAndTheNoviceNeverWinsMoreThanTheExpert) {
  engine::testing::HarnessOptions o;
  o.contentRoots = engine::ContentRootsFor(kFixture);
  engine::testing::Harness h(lockup::Definition(), o);
  ASSERT_TRUE(h.booted());
  h.Step();
  ASSERT_EQ(lockup::Global::Instance()->levelList.size, 2) << "the fixture's table is the active one";

  const auto result = DifficultyReport::Play({LOCKUP_BINARY, kFixture, 3});
  for (const std::string& f : result.failures) ADD_FAILURE() << f;
  EXPECT_EQ(result.table, "Level");
  ASSERT_EQ(result.rows.size(), 2u);
  const size_t skills = lockup::BotSkill::Ranked().size();
  ASSERT_EQ(skills, 3u);
  const std::pair<int, int> variants[] = {{1, 2}, {12, 2}};
  for (size_t r = 0; r < 2; ++r) {
    const auto& row = result.rows[r];
    SCOPED_TRACE(row.kind);
    EXPECT_EQ(row.level, int(r) + 1);
    EXPECT_EQ(std::pair(row.type, row.typeId), variants[r]);
    EXPECT_TRUE(row.hasBot);
    ASSERT_EQ(row.skills.size(), skills);
    for (const auto& by : row.skills) {
      EXPECT_EQ(by.played, DifficultyReport::kSeeds);
      EXPECT_GE(by.MeanSecondsToWin(), by.won ? 1.0 : 0.0) << "a win takes time to play";
    }
    EXPECT_LE(row.skills.front().won, row.skills.back().won) << "novice against expert";
    EXPECT_GE(row.skills.back().won, 1) << "the expert wins some";
  }

  // A header, its rule, then a line a row: level, kind, variant, three win rates, three times.
  const auto lines = Lines(DifficultyReport::Format(result));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("novice"), std::string::npos);
  EXPECT_NE(lines[0].find("expert"), std::string::npos);
  for (const std::string& line : lines) EXPECT_EQ(Cells(line), 9) << line;
  EXPECT_EQ(lines[2].rfind("| 1 | slap | 1_2 |", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("| 2 | money | 12_2 |", 0), 0u) << lines[3];
  EXPECT_NE(lines[2].find(" %"), std::string::npos) << lines[2];
}

TEST(DifficultyReport, ARowWithoutABotIsReportedAsSuch) {
  DifficultyReport::Result result;
  lockup::DifficultyRow row;
  row.level = 7, row.type = 99, row.typeId = 1, row.kind = "other";
  row.skills.resize(3);
  result.rows.push_back(row);
  const auto lines = Lines(DifficultyReport::Format(result));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].rfind("| 7 | other | 99_1 | no bot |", 0), 0u) << lines[2];
  EXPECT_EQ(Cells(lines[2]), 9) << lines[2];
}

// A shaky player misses often: a finger beside the target, half the time, or an act far off its
// moment. Every kind's bot still plays its first variant to an outcome (a bot that never tries
// again would stall, a report's "no outcome"), for a few seeds.
TEST(DifficultyReport, EveryBotReachesAnOutcomeWhenItsAimAndTimingAreFarOff) {
  lockup::BotSkill shaky = lockup::BotSkill::Ranked().front();
  shaky.name = "shaky";
  shaky.aimError = 1.5f;
  shaky.timingError = 0.25f;
  std::vector<int> types;
  for (const lockup::MiniGameKind& kind : lockup::CollectedKinds())
    if (kind.bot) types.push_back(kind.type);
  ASSERT_FALSE(types.empty());
  for (int type : types) {
    for (uint64_t seed = 1; seed <= 3; ++seed) {
      engine::testing::HarnessOptions o;
      o.seed = seed;
      o.draw = false;
      engine::testing::Harness h(lockup::Definition(), o);
      ASSERT_TRUE(h.booted());
      const std::string level = std::to_string(type) + "_1";
      SCOPED_TRACE(lockup::MiniGameKinds::NameOf(type) + " " + level + " seed " + std::to_string(seed));
      if (!h.engine().Get<engine::Resources>().Exists<engine::Template>(lockup::Global::LevelAssetPath(type, 1))) continue;
      lockup::BotSkill::Set(h.engine(), shaky);
      std::string error;
      ASSERT_TRUE(lockup::LevelLaunch::Start(h.engine(), level, error)) << error;
      lockup::Autoplay& autoplay = lockup::Autoplay::Start(h.engine(), 1);
      std::string said;
      autoplay.print = [&](const std::string& line) { said += line + "\n"; };
      bool ended = false;
      autoplay.onFirstResult = [&](bool, double) { ended = true; };
      EXPECT_TRUE(h.RunUntil([&] { return ended; }, 120)) << "the level ended in a win or a loss\n" << said;
    }
  }
}

}  // namespace
