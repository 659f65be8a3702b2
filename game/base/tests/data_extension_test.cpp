/*
 * Exercises the small helpers that other game code builds on: number formatting and parsing,
 * ranges, string joining, the growable list, shuffling and the message bus. Most tests compare
 * results with literal values; the bus test works on shared static state, so it clears that before
 * and after.
 */
#include <gtest/gtest.h>

#include "game/base/better_list.h"
#include "game/base/data_extension.h"
#include "game/base/msg_center.h"
#include "game/base/tools.h"

using namespace lockup;
using namespace lockup::DataExtension;

// Whole hours are dropped from minutes: 3725 s is 1 h 2 min 5 s and shows "02:05". Percent halves
// go to the even number, so 12.5 gives 12 and 37.5 gives 38.
TEST(DataExtension, Formats) {
  const struct {
    std::string got, want;
  } cases[] = {
      {ToD2(-5), "00"},         {ToD2(7), "07"},          {ToD2(42), "42"},       {ToD2(123), "123"},
      {ToMinute(59), "00:59"},  {ToMinute(3600), "00:00"}, {ToMinute(3725), "02:05"}, {ToMinute(95), "01:35"},
      {ToPercent(0.5f), "50%"}, {ToPercent(1), "100%"},   {ToPercent(0.125f), "12%"}, {ToPercent(0.375f), "38%"},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(DataExtension, NumbersAndRanges) {
  EXPECT_EQ(RoundToInt(2.5f), 2);
  EXPECT_EQ(RoundToInt(3.5f), 4);
  EXPECT_EQ(RoundToInt(-2.5f), -2);
  const struct {
    const char* text;
    int value;
  } parses[] = {{"42", 42}, {" -7 ", -7}, {"+3", 3}, {"", 0}, {"x1", 0}, {"1.5", 0}, {"99999999999", 0}, {"-", 0}};
  // Text that is not wholly an integer, or does not fit in an int, reads 0.
  for (auto& p : parses) EXPECT_EQ(ParseInt(p.text), p.value) << p.text;
  // The two bounds may come in either order, and both ends count as inside.
  EXPECT_TRUE(IsBetween(5, 10, 1));
  EXPECT_FALSE(IsBetween(0, 1, 10));
  EXPECT_TRUE(IsBetween(10, 1, 10));
  EXPECT_TRUE(IsBetween(0.5f, 0.0f, 1.0f));
  EXPECT_EQ(Clamp(15, 10, 0), 10);
  EXPECT_FLOAT_EQ(Clamp(-1.0f, 2.0f, 1.0f), 1.0f);
  std::string b = "abc";
  EXPECT_TRUE(QuickEquals("abc", b));
  EXPECT_FALSE(QuickEquals("abc", nullptr));
  EXPECT_FALSE(QuickEquals("ab", b));
}

TEST(Tools, JoinAndLists) {
  EXPECT_EQ(Tools::Join("Levels/Level_", 3, '_', 2), "Levels/Level_3_2");
  const char* missing = nullptr;
  EXPECT_EQ(Tools::Join("a", missing, "b"), "ab");
  EXPECT_EQ(Tools::JoinList(std::vector<int>{}, ','), "");
  EXPECT_EQ(Tools::JoinList(std::vector<int>{4, 9}, ','), "4,9");
  BetterList<int> list;
  for (int i = 0; i < 20; ++i) list.Add(i);
  list.RemoveAt(0);
  // An index past the end changes nothing, so 20 adds and one real removal leave 19.
  list.RemoveAt(99);
  EXPECT_EQ(list.size, 19);
  EXPECT_EQ(list[0], 1);
  EXPECT_FALSE(list.Contains(0));
  list.Clear();
  EXPECT_EQ(list.size, 0);
  EXPECT_FALSE(list.Contains(1));
}

TEST(Tools, ShuffleKeepsTheElements) {
  engine::Random random(3);
  std::vector<int> v{1, 2, 3, 4, 5, 6};
  Tools::Shuffle(v, random);
  std::vector<int> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(MsgCenter, AddRemoveSend) {
  MsgCenter::Clear();
  int calls = 0, last = 0;
  auto h = MsgCenter::AddListener("StartHuanWeiZhi", [&](const std::any& v) {
    ++calls;
    last = std::any_cast<int>(v);
  });
  // The same handler is now listed twice, and removing it takes away one entry, so the send below
  // calls it once. A send without a value carries the int 1.
  MsgCenter::AddListener("StartHuanWeiZhi", h);
  MsgCenter::RemoveListener("StartHuanWeiZhi", h);
  MsgCenter::SendMsg("StartHuanWeiZhi");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(last, 1);
  MsgCenter::SendMsg("Nobody", 5);
  MsgCenter::RemoveListener("Nobody", h);
  EXPECT_EQ(calls, 1);
  // The handler holds references to this test's locals, so it must not stay in the static table
  // after they are gone.
  MsgCenter::Clear();
}
