#include <chrono>
#include <thread>

#include "game/flow/tests/flow_fixture.h"
#include "game/dev/autoplay.h"
#include "game/dev/level_launch.h"
#include "game/lockup.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

// Plays a stand-in level: wins it after a second, or loses the odd attempts when asked.
struct StandInBot : AutoplayBot {
  explicit StandInBot(bool loseFirst) : loseFirst(loseFirst) {}
  void Update(engine::Engine& engine) override {
    // The first call stores the current time and so measures 0 seconds; a bot first updated at 4.0
    // ends its level at the first update from 5.0 on. The ended flag keeps later updates from
    // reporting a second end.
    if (ended || engine.clock().time() - (start ? *start : (start = engine.clock().time(), *start)) < 1) return;
    ended = true;
    // Even attempts lose and odd ones win: 0 loses, 1 wins, 2 loses. The counter is static so that
    // it carries over from one bot to the next, and it moves only when loseFirst is set.
    if (loseFirst && (attempts++ % 2 == 0)) Global::Restart();
    else Global::NextLevel();
  }
  std::string Summary() const override { return "stand-in"; }
  bool loseFirst;
  bool ended = false;
  std::optional<double> start;
  static inline int attempts = 0;
};

// The stand-in levels as a kind of their own, played by the given bot (none: no bot plays it).
struct StandInKind {
  explicit StandInKind(std::function<std::unique_ptr<AutoplayBot>()> bot) {
    MiniGameKind kind;
    kind.type = 99;
    kind.name = "stand-in";
    kind.prefix = "StandIn";
    kind.manager = "StandInManager";
    kind.bot = std::move(bot);
    ExtraKinds().push_back(std::move(kind));
  }
  // Empties the whole shared list, so the kind does not leak into the next test; two of these must
  // not be alive at once.
  ~StandInKind() { ExtraKinds().clear(); }
};

struct AutoRun {
  // keys: the keys held at the start (three open the key chest after the first win).
  explicit AutoRun(int levels, int keys = 0) : f(Seed(dir, keys), "Main") {
    f.host().Answer("internalIsVideoAdsReady", true);
    // Each video shown is answered by a posted closed callback, which is what pays out the reward
    // in Global::RequestRewardedVideo.
    f.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video", 30);
    driver = &Autoplay::Start(f.h.engine(), levels);
    // The lambda keeps this, so an AutoRun must stay where it was built.
    driver->print = [this](const std::string& line) { lines.push_back(line); };
  }
  // Writes the key count before the flow opens the store. Without keys it returns an empty path,
  // and the flow is not pointed at the directory.
  static std::filesystem::path Seed(engine::testing::TempDir& d, int keys) {
    if (keys) engine::Prefs::Open(d.path() / "prefs.db")->SetInt("KeyCount", keys);
    return keys ? d.path() : std::filesystem::path();
  }
  bool RunToTheEnd(double seconds = 300) {
    // False when the time runs out before the driver asks to quit.
    return f.h.RunUntil([&] { return f.h.engine().quitRequested(); }, seconds);
  }
  engine::testing::TempDir dir;  // before the flow, which opens the store in it
  Flow f;
  Autoplay* driver;
  std::vector<std::string> lines;
};

}  // namespace

TEST(Autoplay, PlaysTheLevelsWithTheKindsBotAndReportsEach) {
  StandInKind kind([] { return std::make_unique<StandInBot>(false); });
  AutoRun run(4, 3);
  ASSERT_TRUE(run.RunToTheEnd());
  EXPECT_EQ(run.f.h.engine().exitCode(), 0);
  EXPECT_EQ(run.driver->played(), 4);
  EXPECT_EQ(run.driver->won(), 4);
  EXPECT_EQ(run.f.h.prefs().GetInt("CurLevel"), 5);
  // 50 coins a win, twice more for the double video on levels 2 and 4, and the lucky chest's
  // prize after level 3.
  EXPECT_GT(run.f.h.prefs().GetInt("CoinNum"), 6 * 50);
  // Global::LogFinish logs each finished video twice, under Ads_Sum and under its placement, so
  // matching the placement counts a video once.
  auto events = run.f.Events();
  EXPECT_EQ(std::count(events.begin(), events.end(),
                       std::vector<engine::HostValue>{"Ads", "Ads_VideoPlaySuccess", "Ads_Sold"}),
            2)
      << "one video per double reward";
  // Four level lines, the summary and the memory line.
  ASSERT_EQ(run.lines.size(), 6u);
  EXPECT_NE(run.lines[0].find("level 1  Level_99_1  stand-in  won in"), std::string::npos) << run.lines[0];
  EXPECT_NE(run.lines[0].find("stand-in"), std::string::npos);
  EXPECT_NE(run.lines[4].find("4 levels played, 4 won, 0 lost"), std::string::npos) << run.lines[4];
  // The memory line: a run this short has no figure after 100 levels.
  EXPECT_EQ(run.lines[5].rfind("autoplay: memory ", 0), 0u) << run.lines[5];
  EXPECT_NE(run.lines[5].find(" MB at the end, peak "), std::string::npos) << run.lines[5];
  EXPECT_EQ(run.lines[5].find("after 100 levels"), std::string::npos) << run.lines[5];
  EXPECT_EQ(run.driver->visits().at("Progress"), 4) << "the progress bar after every win";
  EXPECT_EQ(run.driver->visits().at("BestReward"), 1) << "the key chest once, for the three keys held";
  EXPECT_EQ(run.f.h.prefs().GetInt("KeyCount"), 0) << "spent on the chest";
  EXPECT_EQ(run.driver->visits().at("Reward"), 1) << "the lucky chest after level 3";
}

// The soak's lines: the resident size after `memoryFirst` levels and every `memoryEvery`, between the level lines.
TEST(Autoplay, PrintsTheResidentSizeEveryFewLevels) {
  StandInKind kind([] { return std::make_unique<StandInBot>(false); });
  AutoRun run(7);
  run.driver->memoryEvery = 4;
  run.driver->memoryFirst = 3;
  ASSERT_TRUE(run.RunToTheEnd());
  std::vector<std::string> memory;
  for (const std::string& line : run.lines)
    if (line.rfind("autoplay: resident ", 0) == 0) memory.push_back(line);
  ASSERT_EQ(memory.size(), 2u);
  EXPECT_NE(memory[0].find(" MB after 3 levels"), std::string::npos) << memory[0];
  EXPECT_NE(memory[1].find(" MB after 4 levels"), std::string::npos) << memory[1];
  EXPECT_EQ(run.lines[3], memory[0]) << "after the third level's line";
  EXPECT_EQ(run.lines[5], memory[1]) << "after the fourth level's line";
}

TEST(Autoplay, RetriesALossAndCountsIt) {
  // The counter survives earlier tests; from 0 the first attempt is the lost one.
  StandInBot::attempts = 0;
  StandInKind kind([] { return std::make_unique<StandInBot>(true); });
  AutoRun run(2);
  ASSERT_TRUE(run.RunToTheEnd());
  EXPECT_EQ(run.driver->played(), 2);
  EXPECT_EQ(run.driver->won(), 1);
  EXPECT_EQ(run.f.h.prefs().GetInt("CurLevel"), 2) << "lost level 1, then won it";
  EXPECT_NE(run.lines[0].find("lost in"), std::string::npos) << run.lines[0];
}

// `--level 99_2 --autoplay 1`: the launcher presses play itself, and the kind's bot plays it.
TEST(Autoplay, PlaysTheLaunchedLevelWithItsKindsBot) {
  StandInKind kind([] { return std::make_unique<StandInBot>(false); });
  engine::testing::TempDir dir;
  Harness h(WithStandIn(), FlowOptions(dir.path(), "Main"));
  std::string error;
  ASSERT_TRUE(LevelLaunch::Start(h.engine(), "99_2", error)) << error;
  Autoplay& driver = Autoplay::Start(h.engine(), 1);
  std::vector<std::string> lines;
  driver.print = [&](const std::string& line) { lines.push_back(line); };
  ASSERT_TRUE(h.RunUntil([&] { return h.engine().quitRequested(); }, 300));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Level_99_2  stand-in  won in"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("1 levels played, 1 won, 0 lost, 0 skipped"), std::string::npos) << lines[1];
  EXPECT_EQ(h.prefs().GetInt("CurLevel"), 2) << "won: the table's next level is stored";
}

// No StandInKind is created here, so type 99 has no bot.
TEST(Autoplay, WithoutABotTheLevelIsSkippedByVideo) {
  AutoRun run(1);
  ASSERT_TRUE(run.RunToTheEnd());
  EXPECT_EQ(run.f.h.prefs().GetInt("CurLevel"), 2);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_NE(run.lines[0].find("skipped by video"), std::string::npos) << run.lines[0];
  EXPECT_EQ(run.f.host().CallsTo("internalShowVideoAds").size(), 1u) << "one skip, asked once";
}

TEST(Autoplay, GivesUpWithAnErrorWhenTheGameStaysInOneState) {
  struct Idle : AutoplayBot {
    void Update(engine::Engine&) override {}
  };
  // A bot that does nothing keeps the game in the playing state, and the limit of 5 seconds is
  // reached well within the 60 given to the run.
  StandInKind kind([] { return std::make_unique<Idle>(); });
  AutoRun run(1);
  run.driver->stuckAfter = 5;
  ASSERT_TRUE(run.RunToTheEnd(60));
  EXPECT_EQ(run.f.h.engine().exitCode(), 2);
  EXPECT_NE(run.lines.front().find("stuck for 5 s on playing Level_99_1"), std::string::npos) << run.lines.front();
}

TEST(Autoplay, SlowFramesWithTheClockMovingAreNotStuck) {
  // A loaded machine: each frame takes 5 ms, the one-second level far longer than the wall limit.
  struct Slow : StandInBot {
    Slow() : StandInBot(false) {}
    void Update(engine::Engine& engine) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      StandInBot::Update(engine);
    }
  };
  StandInKind kind([] { return std::make_unique<Slow>(); });
  AutoRun run(1);
  run.driver->stuckAfterWall = 0.05;
  ASSERT_TRUE(run.RunToTheEnd());
  EXPECT_EQ(run.f.h.engine().exitCode(), 0) << ::testing::PrintToString(run.lines);
  EXPECT_EQ(run.driver->won(), 1);
}

TEST(Autoplay, GivesUpWhenTheGameClockStandsStillInOneState) {
  // The game paused for good (behind a video that never ends): its clock stands still, the wall's runs on.
  struct Pauser : AutoplayBot {
    void Update(engine::Engine& engine) override { engine.clock().SetPaused(true); }
  };
  StandInKind kind([] { return std::make_unique<Pauser>(); });
  AutoRun run(1);
  run.driver->stuckAfterWall = 0.5;
  ASSERT_TRUE(run.RunToTheEnd(600)) << ::testing::PrintToString(run.lines);
  EXPECT_EQ(run.f.h.engine().exitCode(), 2);
  EXPECT_NE(run.lines.front().find("of wall-clock time on playing Level_99_1"), std::string::npos) << run.lines.front();
}
