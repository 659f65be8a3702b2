/*
 * Checks the progress component against a real store file in a temporary directory. Launch stands
 * for one start of the game, so a test that needs a restart closes one Launch and opens another on
 * the same file. Tests compare the component's getters with the raw keys in the store, because a
 * change has to reach both. Some write keys before the launch to see how loading treats them, and
 * the last one counts commits.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "engine/prefs/prefs.h"
#include "engine/testing/harness.h"
#include "game/base/data_tables.h"
#include "game/services/prefs_manager.h"

using namespace lockup;

namespace {
// An engine with a store on a file, and the progress store component loaded from it.
struct Launch {
  explicit Launch(const std::filesystem::path& file) {
    // The store has to be in the engine before the component is added, because the component loads
    // from it on awake.
    engine.Adopt(engine::Prefs::Open(file));
    auto& o = engine.scene().CreateObject("PrefsManager");
    manager = o.AddComponent<PrefsManager>();
  }
  engine::Prefs& store() { return engine.Get<engine::Prefs>(); }
  engine::Engine engine;
  // Belongs to the engine's scene, so it is usable only as long as this Launch lives.
  PrefsManager* manager;
};

BetterList<Reward_Progress> ProgressRows(std::vector<int> skins) {
  BetterList<Reward_Progress> rows;
  // The skin goes in the last field, the reward that PrefsManager compares with the owned skins;
  // it reads none of the other fields.
  for (size_t i = 0; i < skins.size(); ++i) rows.Add({int(i), 10, 1, skins[i]});
  return rows;
}
}  // namespace

TEST(PrefsManager, FreshInstallThenSecondStart) {
  engine::testing::TempDir dir;
  {
    Launch run(dir.path() / "prefs.db");
    PrefsManager& p = *run.manager;
    EXPECT_TRUE(p.IsFirst());
    EXPECT_EQ(p.CurLevel(), 1);
    EXPECT_EQ(p.CoinNum(), 0);
    EXPECT_EQ(p.KeyCount(), 0);
    EXPECT_EQ(p.PlayerID(), 1);
    EXPECT_TRUE(p.IsChaUnlock(1));
    EXPECT_TRUE(p.IsVibrateOn());
    EXPECT_EQ(p.ChaProgressIndex(), 0);
    EXPECT_FALSE(p.Order().has_value());
    // The starting skin is written during the first load, not just held in memory.
    EXPECT_EQ(run.store().GetString("ChaUnlock"), "1");
    p.AddCoinNum(120);
    p.UnlockCha(7);
    p.SetLockOrder({2, 0, 1});
  }
  // The first Launch is gone by now, so everything below comes from the file.
  Launch again(dir.path() / "prefs.db");
  EXPECT_FALSE(again.manager->IsFirst());
  EXPECT_EQ(again.manager->CoinNum(), 120);
  // Nobody called UseCha: unlocking a skin also puts it on.
  EXPECT_EQ(again.manager->PlayerID(), 7);
  EXPECT_EQ(again.store().GetString("ChaUnlock"), "1,7");
  EXPECT_EQ(again.manager->Order(), (std::vector<int>{2, 0, 1}));
  EXPECT_TRUE(again.manager->LockOrder());
}

TEST(PrefsManager, CoinsKeysAndLevels) {
  engine::testing::TempDir dir;
  Launch run(dir.path() / "prefs.db");
  PrefsManager& p = *run.manager;
  p.AddCoinNum(30);
  // A price above the balance is refused whole; the 30 coins are not spent in part.
  EXPECT_FALSE(p.AddCoinNum(-50));
  EXPECT_EQ(p.CoinNum(), 30);
  EXPECT_TRUE(p.AddCoinNum(-30));
  EXPECT_EQ(run.store().GetInt("CoinNum"), 0);
  // The balance is 0 here, so INT_MAX still fits exactly and the next 10 are what goes over.
  EXPECT_TRUE(p.AddCoinNum(INT_MAX));
  EXPECT_TRUE(p.AddCoinNum(10)) << "a huge hoard stops at the top instead of wrapping";
  EXPECT_EQ(p.CoinNum(), INT_MAX);

  p.NextLevel();
  p.NextLevel();
  // Two NextLevel calls have led to level 3. Three of these four calls count, and the last returns
  // early.
  for (int i = 0; i < 4; ++i) p.AddKeyCount();
  EXPECT_EQ(p.KeyCount(), 3);
  EXPECT_EQ(run.store().GetInt("LAST_GET_KEY_LEVEL"), 3);
  // Moves to level 4, so a refused key that still recorded its level would show up as 4 instead of
  // 3.
  p.NextLevel();
  p.AddKeyCount();  // a fourth key changes nothing
  EXPECT_EQ(run.store().GetInt("LAST_GET_KEY_LEVEL"), 3);
  p.UseKey();
  EXPECT_EQ(run.store().GetInt("KeyCount"), 2);
  p.ClearKey();
  EXPECT_EQ(run.store().GetInt("KeyCount"), 0);
}

TEST(PrefsManager, PreLevelNeverGoesBelowOneButUnlocksTheOrder) {
  engine::testing::TempDir dir;
  Launch fresh(dir.path() / "prefs.db");
  fresh.manager->SetLockOrder({1, 2, 0});
  // At level 1 there is nothing to step back to, yet the order set above must still be released.
  fresh.manager->PreLevel();
  EXPECT_EQ(fresh.manager->CurLevel(), 1);
  EXPECT_FALSE(fresh.manager->LockOrder());
  EXPECT_EQ(fresh.store().GetInt("LockOrder"), 0);
}

TEST(PrefsManager, SkinsAreOwnedOnceAndWornOnlyWhenOwned) {
  engine::testing::TempDir dir;
  Launch run(dir.path() / "prefs.db");
  PrefsManager& p = *run.manager;
  // Skin 5 is not owned yet, so the request is ignored and skin 1 stays on.
  p.UseCha(5);
  EXPECT_EQ(p.PlayerID(), 1);
  p.UnlockCha(5);
  p.UseCha(1);
  p.UnlockCha(5);  // already owned: the worn skin stays
  EXPECT_EQ(p.PlayerID(), 1);
  EXPECT_EQ(run.store().GetString("ChaUnlock"), "1,5");
}

TEST(PrefsManager, ProgressSearchSkipsOwnedSkins) {
  engine::testing::TempDir dir;
  auto rows = ProgressRows({20, 21, 22, 23, 24});
  // Seeds the index before the manager exists, since the class has no setter for it.
  engine::Prefs::Open(dir.path() / "prefs.db")->SetInt("ChaProgressIndex", 3);
  Launch withIndex(dir.path() / "prefs.db");
  PrefsManager& q = *withIndex.manager;
  q.UnlockCha(24);  // row 4
  q.UnlockCha(20);  // row 0
  // 0.5 is exact in binary, so two halves make exactly 1 and the second call fills the bar.
  EXPECT_FALSE(q.AddProgress(0.5f, rows));
  EXPECT_TRUE(q.AddProgress(0.5f, rows));
  // From row 3 the search passes rows 4 and 0, both owned, and stops at row 1.
  EXPECT_EQ(q.ChaProgressIndex(), 1);
  EXPECT_FLOAT_EQ(q.ChaProgress(), 0);

  for (int s : {21, 22, 23}) q.UnlockCha(s);
  // A full bar still returns true when no skin is left; only the index tells that there is nothing
  // to earn.
  EXPECT_TRUE(q.AddProgress(1.0f, rows));
  EXPECT_EQ(q.ChaProgressIndex(), -1);
  q.CheckProgress(rows);
  EXPECT_EQ(q.ChaProgressIndex(), -1);
}

TEST(PrefsManager, CheckProgressOnlyGivesUpWhenAllAreOwned) {
  engine::testing::TempDir dir;
  Launch run(dir.path() / "prefs.db");
  PrefsManager& p = *run.manager;
  auto rows = ProgressRows({30, 31});
  p.UnlockCha(30);
  p.CheckProgress(rows);
  // Row 0 is already owned, but CheckProgress only decides whether to give up; moving on is left
  // to AddProgress.
  EXPECT_EQ(p.ChaProgressIndex(), 0) << "row 1 is still to earn; the index does not move";
  p.UnlockCha(31);
  p.CheckProgress(rows);
  EXPECT_EQ(run.store().GetInt("ChaProgressIndex"), -1);
}

TEST(PrefsManager, FirstRunReportAtTheSecondStart) {
  const struct {
    // 990 is 16 minutes 30 seconds, 1860 is past the 1800 limit, and -1 and 0 both mean there is
    // no time to report.
    int firstTime;
    const char* timeKey;  // marker expected in the store, or null for no report
  } cases[] = {{990, "First_First_Time_16:30"}, {1860, "First_First_Time_30+"}, {-1, nullptr}, {0, nullptr}};
  for (auto& c : cases) {
    engine::testing::TempDir dir;
    {
      Launch first(dir.path() / "prefs.db");
      first.manager->SetFirstTime(c.firstTime);
      // Eight steps from level 1 reach level 9, the number expected in the marker.
      for (int i = 1; i < 9; ++i) first.manager->NextLevel();
    }
    // The report waits for this start because the first one still has isFirst_ set.
    Launch second(dir.path() / "prefs.db");
    if (c.timeKey) {
      EXPECT_TRUE(second.store().HasKey(c.timeKey)) << c.firstTime;
      EXPECT_TRUE(second.store().HasKey("First_First_Level_9"));
      // Reset after reporting, so a third start would send nothing.
      EXPECT_EQ(second.manager->FirstTime(), -1);
    } else {
      EXPECT_FALSE(second.store().HasKey("First_First_Level_9")) << c.firstTime;
    }
  }
}

TEST(PrefsManager, HandEditedValuesAreClampedOrReadAsNumbersAndLogged) {
  const struct {
    const char* key;
    std::function<void(engine::Prefs&)> edit;
    std::function<int(PrefsManager&)> read;
    int expected;
    const char* logged;  // null: nothing to say
  } cases[] = {
      {"CurLevel", [](engine::Prefs& p) { p.SetInt("CurLevel", INT_MAX); }, [](PrefsManager& m) { return m.CurLevel(); },
       1000000, "stored CurLevel holds 2147483647; reading it as 1000000"},
      {"CurLevel", [](engine::Prefs& p) { p.SetInt("CurLevel", INT_MIN); }, [](PrefsManager& m) { return m.CurLevel(); },
       1, "stored CurLevel holds -2147483648; reading it as 1"},
      {"CurLevel", [](engine::Prefs& p) { p.SetString("CurLevel", "57"); }, [](PrefsManager& m) { return m.CurLevel(); },
       57, "stored CurLevel holds the text \"57\"; reading it as 57"},
      {"CurLevel", [](engine::Prefs& p) { p.SetFloat("CurLevel", 23.0f); }, [](PrefsManager& m) { return m.CurLevel(); },
       23, "stored CurLevel holds the number 23"},
      {"CurLevel", [](engine::Prefs& p) { p.SetString("CurLevel", "lots"); }, [](PrefsManager& m) { return m.CurLevel(); },
       1, "stored CurLevel holds the text \"lots\"; reading it as 1"},
      {"CurLevel", [](engine::Prefs& p) { p.SetInt("CurLevel", 40); }, [](PrefsManager& m) { return m.CurLevel(); }, 40,
       nullptr},
      {"CoinNum", [](engine::Prefs& p) { p.SetInt("CoinNum", -5); }, [](PrefsManager& m) { return m.CoinNum(); }, 0,
       "stored CoinNum holds -5; reading it as 0"},
      {"KeyCount", [](engine::Prefs& p) { p.SetInt("KeyCount", 9); }, [](PrefsManager& m) { return m.KeyCount(); }, 3,
       "stored KeyCount holds 9; reading it as 3"},
      {"ChaProgressIndex", [](engine::Prefs& p) { p.SetInt("ChaProgressIndex", INT_MAX); },
       [](PrefsManager& m) { return m.ChaProgressIndex(); }, 1000000, "stored ChaProgressIndex holds 2147483647"},
      {"ChaUnlockCount", [](engine::Prefs& p) { p.SetInt("ChaUnlockCount", INT_MAX); },
       [](PrefsManager& m) { return m.ChaUnlockCount(); }, 1000000, "stored ChaUnlockCount holds 2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged ? c.logged : c.key);
    engine::testing::TempDir dir;
    {
      auto store = engine::Prefs::Open(dir.path() / "prefs.db");
      // The edit goes straight to the store, past the setters that would keep the value in range.
      c.edit(*store);
    }
    // Created after the edit, so it holds only what the launch and the calls after it log.
    engine::testing::LogCapture log;
    {
      Launch run(dir.path() / "prefs.db");
      EXPECT_EQ(c.read(*run.manager), c.expected);
      if (c.logged) EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.lines);
      else EXPECT_TRUE(log.lines.empty()) << ::testing::PrintToString(log.lines);
      // For the values clamped to 1000000 these two calls meet the upper limit and must leave the
      // number where it is.
      run.manager->NextLevel();
      run.manager->AddUnlockCount();
      EXPECT_GE(run.manager->CurLevel(), 1) << "no overflow past the top";
      EXPECT_GE(run.manager->ChaUnlockCount(), 0);
    }
  }
}

TEST(PrefsManager, EachChangeOfSeveralKeysIsOneCommit) {
  engine::testing::TempDir dir;
  Launch run(dir.path() / "prefs.db");
  PrefsManager& p = *run.manager;
  auto commitsOf = [&](const std::function<void()>& change) {
    // Counts the difference, as loading has already made commits of its own.
    size_t before = run.store().commits();
    change();
    return run.store().commits() - before;
  };
  EXPECT_EQ(commitsOf([&] { p.UnlockCha(7); }), 1u);
  EXPECT_EQ(commitsOf([&] { p.NextLevel(); }), 1u);
  EXPECT_EQ(commitsOf([&] { p.AddKeyCount(); }), 1u);
  EXPECT_EQ(commitsOf([&] { p.SetLockOrder({1, 0}); }), 1u);
  // Skin 7 is owned by now, so the search goes past its row; the emptied bar and the new index are
  // two keys in one commit.
  auto rows = ProgressRows({7, 8});
  EXPECT_EQ(commitsOf([&] { p.AddProgress(1.0f, rows); }), 1u);
  // Outside commitsOf, so that this write is not counted with the purchase.
  p.AddCoinNum(1000);
  EXPECT_EQ(commitsOf([&] {
              // UnlockCha opens a group of its own inside this one, and the whole purchase must
              // still be a single commit.
              auto purchase = p.Group();
              p.AddCoinNum(-250);
              p.AddUnlockCount();
              p.UnlockCha(9);
            }),
            1u);
  EXPECT_EQ(p.CoinNum(), 750);
  EXPECT_TRUE(p.IsChaUnlock(9));
}
