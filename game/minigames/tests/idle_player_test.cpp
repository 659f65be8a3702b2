// A player who puts the phone down: no level of any kind is won by doing nothing, and the kinds
// with a threat of their own (a clock, a thrower, a guard who comes) end in a loss.

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "game/minigames/tests/kind_fixture.h"

namespace lockup::testing {
namespace {

struct Variant {
  std::string asset;
  int type = 0;
  int level = 0;  // its first row in the table
};
void PrintTo(const Variant& v, std::ostream* os) { *os << v.asset << " (level " << v.level << ")"; }

std::vector<Variant> Variants() {
  std::vector<Variant> out;
  std::set<std::string> seen;
  for (const Level& l : LevelRows()) {
    std::string asset = "Level_" + std::to_string(l.type) + "_" + std::to_string(l.typeid_);
    if (seen.insert(asset).second) out.push_back({asset, l.type, l.id});
  }
  return out;
}

enum class Idle { Loses, Waits };

// What doing nothing comes to, by kind: the duel's thrower, the escape's guard and the dodgeball
// throwers come for an idle player. The other kinds wait for the player's turn: a slap, an answer,
// a cup, a line, a throw, a photo, a look out.
Idle Expected(int type) {
  static const std::set<int> threatening = {3, 10, 11};
  return threatening.count(type) ? Idle::Loses : Idle::Waits;
}

class IdlePlayer : public ::testing::TestWithParam<Variant> {};

TEST_P(IdlePlayer, NeverWinsAndLosesWhereTheLevelThreatens) {
  const Variant& v = GetParam();
  KindFixture f(v.level);
  ASSERT_TRUE(f.h.WaitUntilHidden("Canvas/Common/Fade"));
  ASSERT_TRUE(f.Tap("Canvas/Main/BtnPlay"));
  ASSERT_TRUE(f.h.WaitUntilHidden("Canvas/Main")) << "the level begins";
  constexpr double kPutDown = 120;  // seconds without a touch
  const bool ended = f.h.RunUntil([&] { return f.h.Find("Canvas/Final") != nullptr; }, kPutDown);
  EXPECT_FALSE(ended && f.Won()) << v.asset << " is won by doing nothing";
  if (Expected(v.type) == Idle::Loses) EXPECT_TRUE(ended) << v.asset << " should end in a loss";
  else EXPECT_FALSE(ended) << v.asset << " ends although nothing threatens an idle player";
}

INSTANTIATE_TEST_SUITE_P(EveryVariant, IdlePlayer, ::testing::ValuesIn(Variants()),
                         [](const auto& info) { return info.param.asset; });

}  // namespace
}  // namespace lockup::testing
