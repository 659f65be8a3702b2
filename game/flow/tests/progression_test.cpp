#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/flow/progression.h"

using namespace lockup;

namespace {

// A table written as "type_typeid" cells, a star marking a level that places a key.
struct Table {
  std::vector<Level> rows;
  std::set<int> keyRows;  // indexes into rows
  explicit Table(const std::vector<std::string>& cells) {
    for (const std::string& c : cells) {
      Level l;
      l.id = int(rows.size()) + 1;
      l.type = std::stoi(c);
      l.typeid_ = std::stoi(c.substr(c.find('_') + 1));
      if (c.back() == '*') keyRows.insert(l.id);
      rows.push_back(l);
    }
  }
  std::function<bool(const Level&)> PlacesKey() const {
    return [this](const Level& l) { return keyRows.count(l.id) > 0; };
  }
};

bool Has(const std::vector<std::string>& problems, const std::string& text) {
  return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

ProgressionRules ThreeKinds() {
  ProgressionRules rules;
  rules.kinds = {1, 2, 3};
  return rules;
}

}  // namespace

TEST(Progression, TheKeyChestOpensOnTheThirdKeyAndOneKeyALevel) {
  const struct {
    std::vector<std::string> table;
    int levels;
    std::vector<int> chests;
  } cases[] = {
      {{"1_1*", "2_1*", "3_1*"}, 6, {3, 6}},
      {{"1_1", "2_1*", "3_1"}, 9, {8}},      // one key a loop: the third comes on the third loop
      {{"1_1*"}, 7, {3, 6}},                  // the same row wrapping: one key each time it is played
      {{"1_1", "2_1"}, 20, {}},
  };
  for (const auto& c : cases) {
    const Table t(c.table);
    EXPECT_EQ(KeyChestLevels(t.rows, t.PlacesKey(), c.levels), c.chests) << ::testing::PrintToString(c.table);
  }
}

TEST(Progression, AGoodTableKeepsEveryRule) {
  // A key every other level: the chest after levels 5 and 11, the second loop's keys at 7, 9 and 11.
  const Table t({"1_1*", "2_1", "3_1*", "1_2", "2_2*", "3_2"});
  EXPECT_EQ(KeyChestLevels(t.rows, t.PlacesKey(), 12), (std::vector<int>{5, 11}));
  ProgressionRules rules = ThreeKinds();
  rules.minKeyChestGap = 5;
  rules.maxKeyChestGap = 6;
  EXPECT_TRUE(ProgressionProblems(t.rows, t.PlacesKey(), rules).empty())
      << ::testing::PrintToString(ProgressionProblems(t.rows, t.PlacesKey(), rules));
}

TEST(Progression, EachBrokenRuleIsNamedWithItsLevels) {
  const struct {
    std::vector<std::string> table;
    std::string expected;
  } cases[] = {
      {{"1_1*", "2_1*", "1_2*", "2_2*"}, "no level plays kind 3"},
      {{"1_1*", "1_2*", "2_1*", "3_1*"}, "levels 1 and 2 both play"},
      {{"1_1*", "2_1*", "3_1*", "1_2*", "2_2*", "1_1"}, "levels 6 and 7 both play"},  // the end runs on into the start
      {{"1_1*", "2_2*", "3_1*", "2_1*"}, "level 2 introduces"},
      {{"1_1", "2_1", "3_1", "1_2", "2_2", "3_2"}, "never opens the key chest"},
      {{"1_1*", "2_1*", "3_1*", "1_2", "2_2", "3_2"}, "the key chest opens after level 3, 3 levels after the start"},
      {{"1_1", "2_1", "3_1*", "1_2", "2_2*", "3_2", "1_2", "2_1*", "3_1", "2_2"}, "8 levels after the start; it should be 4 to 6"},
  };
  ProgressionRules rules = ThreeKinds();
  rules.minKeyChestGap = 4;
  rules.maxKeyChestGap = 6;
  for (const auto& c : cases) {
    const Table t(c.table);
    const auto problems = ProgressionProblems(t.rows, t.PlacesKey(), rules);
    EXPECT_TRUE(Has(problems, c.expected)) << c.expected << " in " << ::testing::PrintToString(problems);
  }
}
