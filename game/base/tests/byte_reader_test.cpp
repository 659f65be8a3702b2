/*
 * Checks the path from raw CSV bytes to typed game rows. The first tests drive the reader alone,
 * with rows and single lines; the next ones parse small inline tables and look at which rows
 * become records, how bad or short cells read, and what the reward cells yield. The last test
 * needs no table and works on a default-built config.
 */
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "game/base/byte_reader.h"
#include "game/base/data_tables.h"

using namespace lockup;

namespace {
// Copies each row's cells into its own strings before asking for the next row, so the result does
// not depend on the reader's storage.
std::vector<std::vector<std::string>> Rows(std::string_view bytes) {
  ByteReader r(bytes);
  std::vector<std::vector<std::string>> out;
  while (const auto* row = r.ReadCSV()) out.emplace_back(row->begin(), row->end());
  return out;
}
using Table = std::vector<std::vector<std::string>>;
}  // namespace

TEST(ByteReader, TrickyRows) {
  const struct {
    const char* name;
    const char* bytes;
    Table rows;
  } cases[] = {
      {"plain", "a,b,c\nd,e\n", {{"a", "b", "c"}, {"d", "e"}}},
      {"crlf reads like lf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"blank lines skipped", "a\n\n\n  b ,c\n", {{"a"}, {"  b ", "c"}}},
      {"trailing comma gives an empty cell", "a,b,\n", {{"a", "b", ""}}},
      {"quoted comma and doubled quotes", "*,\"say, \"\"hi\"\" now\",x\n", {{"*", "say, \"hi\" now", "x"}}},
      {"quoted cell spans lines", "*,\"one\ntwo\",x\n", {{"*", "one\ntwo", "x"}}},
      {"backslash n", "*,a\\nb\n", {{"*", "a\nb"}}},
      {"quote at line end closes", "*,\"end\"\n", {{"*", "end"}}},
      {"closing quote then comma at end", "*,\"q\",\n", {{"*", "q", ""}}},
      {"opening quote at end", "*,\"\n", {{"*", ""}}},
      {"open quote at end of bytes loses the row", "a\n*,\"never closed", {{"a"}}},
      {"text before a quote is dropped", "*,ab\"cd\",e\n", {{"*", "cd", "e"}}},
  };
  for (auto& c : cases) EXPECT_EQ(Rows(c.bytes), c.rows) << c.name;
}

TEST(ByteReader, ReadLineConsumesOneEndByte) {
  ByteReader r("ab\r\ncd");
  std::string line;
  // The first call stops at the CR and consumes only that byte, so the LF is still there for the
  // second call.
  ASSERT_TRUE(r.ReadLine(false, line));
  EXPECT_EQ(line, "ab");
  ASSERT_TRUE(r.ReadLine(false, line));
  EXPECT_EQ(line, "");  // the LF of CR LF is a line of its own without skipping
  ASSERT_TRUE(r.ReadLine(true, line));
  EXPECT_EQ(line, "cd");
  EXPECT_FALSE(r.ReadLine(true, line));
}

TEST(DataTables, HeaderMarkerAndDataRows) {
  const char* csv =
      "free comment, ignored\n"
      "another,line\n"
      "*,id,type,typeid\n"
      "*,1,1,1\n"
      ",2,9,9\n"
      "x,3,9,9\n"
      "*,4, 5 ,2\n"
      "\n"
      "*,5,abc,3\n";
  // Rows count only when their first cell is "*", and the first such row is the header. That
  // leaves ids 1, 4 and 5, so levels[1] is the row with id 4.
  auto levels = ParseTable<Level>(csv);
  ASSERT_EQ(levels.size, 3);
  EXPECT_EQ(levels[0].id, 1);
  EXPECT_EQ(levels[1].type, 5);
  EXPECT_EQ(levels[1].typeid_, 2);
  EXPECT_EQ(levels[2].type, 0) << "a cell that is not a number reads 0";
  EXPECT_EQ(ParseTable<Level>("a,b\nc,d\n").size, 0) << "no header: no rows";
}

TEST(DataTables, ShortRowsAreReportedAndReadAsEmpty) {
  const char* csv = "*,id,ShowOrder,pose,model\n*,1,1,ruyuzhao,Prisoner01\n\n*,2,100\n";
  std::vector<ShortRow> shortRows;
  auto skins = ParseTable<Skin>(csv, &shortRows);
  ASSERT_EQ(skins.size, 2);
  EXPECT_EQ(skins[1].ShowOrder, 100);
  EXPECT_EQ(skins[1].pose, "");
  EXPECT_EQ(skins[1].modelName, "");
  ASSERT_EQ(shortRows.size(), 1u);
  EXPECT_EQ(shortRows[0].line, 4);
  EXPECT_EQ(shortRows[0].cells, 2);
  EXPECT_EQ(shortRows[0].expected, 4);
}

TEST(DataTables, KeyBoxRewards) {
  auto rows = ParseTable<Reward_KeyBox>("*,h\n*,1,1,10-20,1,0\n*,2,1,15,1,0\n*,3,0,12-13-14,1,1\n");
  ASSERT_EQ(rows.size, 3);
  engine::Random random(9);
  std::set<int> seen;
  // The upper bound of "10-20" is exclusive, which leaves ten amounts; 500 draws make a missed one
  // very unlikely, and the fixed seed keeps the outcome repeatable.
  for (int i = 0; i < 500; ++i) {
    int r = rows[0].GetReward(random);
    EXPECT_GE(r, 10);
    EXPECT_LT(r, 20);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 10u) << "every amount from 10 to 19 comes up";
  EXPECT_EQ(rows[1].GetReward(random), 15);
  EXPECT_FALSE(rows[0].skin);
  EXPECT_TRUE(rows[2].skin);
  EXPECT_TRUE(rows[2].best);
  EXPECT_EQ(rows[2].GetRewardSkin(), (std::vector<int>{12, 13, 14}));
  EXPECT_TRUE(rows[0].GetRewardSkin().empty());
}

TEST(RewardConfig, PriceStepsAndRules) {
  RewardConfig c;
  EXPECT_EQ(c.StorePrice(0), 250);
  // Past the last price step the price stays at that step, so 5 and 40 cost the same.
  EXPECT_EQ(c.StorePrice(5), 1800);
  EXPECT_EQ(c.StorePrice(40), 1800);
  EXPECT_TRUE(c.Check().empty());
  c.StoreUnlockRandomMoney.clear();
  c.CompletedRewardMoney = 0;
  // Each broken rule adds its own entry: one for the empty price list and one for the zero reward.
  EXPECT_EQ(c.Check().size(), 2u);
}
