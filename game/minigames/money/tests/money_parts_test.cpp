// The money throw's parts on their own: the officers' schedule and patrol, the view-width fit on
// tall screens, the money's arc and the level assets' content rules.
#include "money_fixture.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "game/minigames/money/money_rules.h"
#include "game/services/fov_adjuster.h"
#include "game/services/phone.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
// The second money throw of the table, or 0 when there are fewer than two. The tests here rely on
// its officer 0 walking a loop and its officer 1 standing on one point.
int Patrol() {
  auto levels = MoneyLevels();
  return levels.size() < 2 ? 0 : levels[1];
}
engine::Vec3 Point(JingChaController& j, int i) { return j.movePoints[size_t(i)]->transform().position(); }
}  // namespace

TEST(MoneyOfficers, WalkTheClosedLoopAndStandOnTheirOnePoint) {
  ASSERT_GT(Patrol(), 0);
  Throw t(Patrol());
  JingChaController& walker = t.officer(0);
  JingChaController& stander = t.officer(1);
  ASSERT_GE(walker.movePoints.size(), 3u);
  ASSERT_EQ(stander.movePoints.size(), 1u);
  EXPECT_EQ(walker.currState, State::idle) << "nobody moves before play";
  const engine::Vec3 before = walker.transform().position();
  t.h.Advance(2);
  EXPECT_EQ(walker.transform().position(), before);
  t.StartPlaying();
  // Keep both from stopping to look; the walker goes round his loop and back to point 0.
  const int n = int(walker.movePoints.size());
  // Holds the index of the point he is heading for, added each time it changes.
  std::vector<int> reached;
  ASSERT_TRUE(t.h.RunUntil([&] {
    // Both timers go back to 0 at every poll, so neither officer reaches the time at which he
    // stops to look.
    walker.timer = stander.timer = 0;
    if (reached.empty() || reached.back() != walker.movePointIndex) reached.push_back(walker.movePointIndex);
    return reached.size() > size_t(n + 1);
  }, 60));
  std::vector<int> expected;
  // With 4 points this is 1, 2, 3, 0, 1, 2: n + 2 entries, the size the wait above stops at, so
  // the step from the last point back to point 0 is included.
  for (int i = 0; i <= n + 1; ++i) expected.push_back((i + 1) % n);
  EXPECT_EQ(reached, expected) << "the loop closes from the last point back to point 0";
  EXPECT_NEAR(glm::length(stander.transform().position() - Point(stander, 0)), 0, 1e-4) << "a single point: he never walks";
  EXPECT_EQ(stander.currState, State::idle);
}

TEST(MoneyOfficers, WarnThenTurnOpenTheConeAndOnlyThenSee) {
  Throw t(Patrol());
  t.StartPlaying();
  JingChaController& walker = t.officer(0);
  // The second officer's timer is set far back, so a catch in this test can come from the walker
  // alone.
  t.officer(1).timer = -1000;
  const float idle = walker.timeDataArr[0].idleTime;
  ASSERT_TRUE(t.h.RunUntil([&] { return walker.isShowHint; }, idle + 1));
  // The timer counts up to idleTime, so with an idle time of 5 the warning is due when it reads
  // about 4.
  EXPECT_NEAR(walker.timer, idle - 1, 0.05) << "a walking officer warns a second before he stops";
  EXPECT_EQ(walker.currState, State::patrol);
  EXPECT_TRUE(walker.hint->activeSelf());
  // He will look straight at the player, who aims all along.
  walker.timeDataArr[0].dataArr[0].angleY = 0;
  ASSERT_TRUE(t.h.RunUntil([&] { return walker.currState == State::observe; }, 2));
  EXPECT_TRUE(walker.isViewAreaShowUp);
  // The lean is set on the player's fields instead of through a press, so the aim needs no finger
  // held on the screen.
  t.player().isShen = true;
  t.player().shenTime = 0;
  // The earliest moment he may see: the time to turn to his first direction plus the time the cone
  // takes to open.
  const double opened = t.h.time() + JingChaController::kFaceTime + walker.redAreaOpenTime;
  ASSERT_TRUE(t.h.RunUntil([&] { return walker.IsLooking(); }, 3));
  EXPECT_GE(t.h.time(), opened - 0.02);
  EXPECT_FALSE(t.m().IsEnd) << "detection starts only once the cone is open";
  EXPECT_TRUE(walker.viewArea->activeSelf());
  EXPECT_NEAR(walker.viewArea->transform().localScale().x, 1, 1e-3);
  // The end was still false on the frame the cone became open, so the catch has to come within
  // these two steps.
  t.h.Step(2);
  EXPECT_TRUE(t.m().IsEnd) << "then the aiming player is caught";
}

TEST(MoneyOfficers, EachObservationRunsItsStepsAndMovesTheScheduleOn) {
  Throw t(Patrol());
  t.StartPlaying();
  JingChaController& j = t.officer(0);
  t.officer(1).timer = -1000;
  // A reference into the schedule, so it still means entry 0 after the officer has moved on to the
  // next entry.
  const TimeData& first = j.timeDataArr[0];
  ASSERT_GE(first.dataArr.size(), 2u);
  ASSERT_TRUE(t.h.RunUntil([&] { return j.IsLooking(); }, first.idleTime + 3));
  EXPECT_EQ(j.timeDataSubIndex, 0);
  // The cone's axis is the bearing of the player plus the step's offset.
  auto offAxis = [&] {
    engine::Vec3 d = t.m().PlayerPos() - j.transform().position();
    // The bearing is measured from +z towards +x, like a yaw: a player straight along +x is at 90
    // degrees. The difference is then wrapped to -180..180, so a yaw of 350 against a bearing of
    // -5 gives -5, not 355.
    const float bearing = std::atan2(d.x, d.z) * engine::math::kRad2Deg;
    float a = j.transform().eulerAngles().y - bearing;
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
  };
  EXPECT_NEAR(offAxis(), first.dataArr[0].angleY, 1);
  // The index moves to 1 while the cone is still swinging, so the angle is read after the turn has
  // ended too.
  ASSERT_TRUE(t.h.RunUntil([&] { return j.timeDataSubIndex == 1 && !j.isViewAreaTurn; }, first.dataArr[0].stayTime + 2));
  EXPECT_NEAR(offAxis(), first.dataArr[1].angleY, 1.5);
  ASSERT_TRUE(t.h.RunUntil([&] { return j.currState == State::patrol; }, 6));
  EXPECT_EQ(j.timeDataIndex, 1) << "the next observation uses the next entry";
  EXPECT_FALSE(j.viewArea->activeSelf());
  EXPECT_TRUE(j.isMoveForward) << "and he walks on";
}

TEST(MoneyView, FOVAdjusterWidensOnlyScreensNarrowerThanNineBySixteen) {
  struct Case {
    int width, height;
    float factor;
  } cases[] = {{720, 1280, 1}, {1080, 1920, 1}, {1080, 2340, (720.0f / 1080) / (1280.0f / 2340)}, {1536, 2048, 1}};
  // The factor is the width ratio over the height ratio, held at 1 or more. A 1080 x 2340 screen
  // gives 0.6667 / 0.5470 = 1.21875, while 1536 x 2048 would give 0.4688 / 0.625 = 0.75 and so
  // stays at 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    // The measured screen is shared by the whole process, so it is cleared before each case and
    // again after the loop, or the last size would leak into later tests.
    Phone::Reset();
    DeviceFacts facts;
    facts.width = c.width;
    facts.height = c.height;
    Phone::Measure(facts);
    EXPECT_NEAR(FOVAdjuster::Factor(), c.factor, 1e-4);
  }
  Phone::Reset();
  EXPECT_NEAR((720.0f / 1080) / (1280.0f / 2340), 1.2187f, 1e-3) << "just under 1.22 on a 1080 x 2340 phone";
}

TEST(MoneyView, TheEyeCameraIsFittedOnATallScreen) {
  struct Case {
    int width, height;
    float factor;
  } cases[] = {{720, 1280, 1}, {1080, 2340, (720.0f / 1080) / (1280.0f / 2340)}};
  for (const Case& c : cases) {
    engine::testing::TempDir dir;
    // The level is stored before the harness starts on the same folder, so the game comes up on
    // the first money throw with no menu steps.
    engine::Prefs::Open(dir.path() / "prefs.db")->SetInt("CurLevel", MoneyLevels()[0]);
    engine::testing::HarnessOptions o;
    o.dataDir = dir.path();
    o.screenWidth = c.width;
    o.screenHeight = c.height;
    Harness h(Definition(), o);
    // Play is not pressed here, so the fit has to be in place before the round starts.
    h.Step(3);
    ZhaoYuYouManager* m = ZhaoYuYouManager::Instance();
    ASSERT_TRUE(m && m->player && m->player->mCam);
    // From a base of 58 degrees the tall screen ends at 58 * 1.21875, about 70.69.
    EXPECT_NEAR(m->player->mCam->fieldOfView, 58 * c.factor, 1e-3) << c.height;
  }
}

TEST(MoneyView, TheBundleFliesAQuadraticArc) {
  const engine::Vec3 s{0, 1, 0}, mid{1, 5, 2}, e{2, 0.15f, 4};
  EXPECT_EQ(PlayerCtrl::ArcPoint(s, mid, e, 0), s);
  EXPECT_EQ(PlayerCtrl::ArcPoint(s, mid, e, 1), e);
  const engine::Vec3 half = PlayerCtrl::ArcPoint(s, mid, e, 0.5f);
  // At the half the weights are 1/4, 1/2 and 1/4, so y is 0.25 + 2.5 + 0.0375 = 2.7875. The middle
  // point pulls the arc up without lying on it.
  EXPECT_NEAR(half.y, 0.25f * 1 + 0.5f * 5 + 0.25f * 0.15f, 1e-5);
  EXPECT_NEAR(half.x, 1, 1e-5);
}

TEST(MoneyContent, RulesNameTheFileTheObjectAndTheField) {
  Throw t(Patrol());  // an engine with the game's types and content
  engine::Engine& e = t.h.engine();
  // Each part breaks a different rule. The officer's references to "Officer/V" name no object, so
  // viewArea ends up empty, and viewRens lists one entry where two are needed.
  const std::string broken = R"({"name": "Level_12_9", "components": [{"type": "ZhaoYuYouManager", "jingChas": [], "yuYous": [{"ref": "A"}]}],
    "children": [
      {"name": "Officer", "components": [{"type": "JingChaController", "modelTemplate": "MiniGames/Money/Officer",
        "movePoints": [{"ref": "P"}], "viewArea": {"ref": "Officer/V"}, "viewRens": [{"ref": "Officer/V/C"}],
        "timeDataArr": [{"idleTime": 3, "dataArr": []}]}]},
      {"name": "A", "components": [{"type": "YuYouCtrl", "progressTime": -1}]},
      {"name": "Player", "components": [{"type": "PlayerCtrl", "mCam": {"ref": "Player/Eye"}}]}]})";
  const auto errors = CheckMoneyLevel(e, "Levels/Level_12_9.template.json", broken);
  const std::vector<std::string> expected = {
      "Levels/Level_12_9.template.json: object 'Level_12_9': ZhaoYuYouManager.jingChas: needs at least one officer",
      "Levels/Level_12_9.template.json: object 'Level_12_9': ZhaoYuYouManager.player: missing",
      "Levels/Level_12_9.template.json: object 'Level_12_9/Officer': JingChaController.viewArea: missing",
      "Levels/Level_12_9.template.json: object 'Level_12_9/Officer': JingChaController.viewRens: needs at least two cone renderers",
      "Levels/Level_12_9.template.json: object 'Level_12_9/Officer': JingChaController.timeDataArr[0].dataArr: needs at least one step",
      "Levels/Level_12_9.template.json: object 'Level_12_9/A': YuYouCtrl.modelTemplate: missing",
      "Levels/Level_12_9.template.json: object 'Level_12_9/A': YuYouCtrl.progressTime: must be a positive number",
      "Levels/Level_12_9.template.json: object 'Level_12_9/Player': PlayerCtrl.mCam: missing",
      "Levels/Level_12_9.template.json: object 'Level_12_9/Player': PlayerCtrl.cameraTrans: missing",
      "Levels/Level_12_9.template.json: object 'Level_12_9/Player': PlayerCtrl.cameraAnim: missing",
      "Levels/Level_12_9.template.json: object 'Level_12_9/Player': PlayerCtrl.cash: missing",
  };
  // The lists are compared whole, so the order of the problems counts too: manager, officer,
  // inmate, player. One manager is present, so no count line follows.
  EXPECT_EQ(errors, expected);
  EXPECT_EQ(CheckMoneyLevel(e, "x.json", "[1, 2"), (std::vector<std::string>{"x.json: not a JSON object"}));
  // An object with no components passes the per-component rules, which leaves the manager count as
  // the single problem.
  EXPECT_EQ(CheckMoneyLevel(e, "y.json", R"({"name": "Empty"})"),
            (std::vector<std::string>{"y.json: holds 0 ZhaoYuYouManager, needs exactly one"}));
  // The shipped levels, each built on the shared base as the game builds it.
  for (const char* asset : {"Levels/Level_12_1", "Levels/Level_12_2"}) {
    auto tpl = e.Get<engine::Resources>().Load<engine::Template>(asset);
    ASSERT_TRUE(tpl) << asset;
    EXPECT_EQ(CheckMoneyLevel(e, asset, *tpl), std::vector<std::string>{}) << asset;
  }
}

TEST(MoneyView, ThePoliceArrowPointsFromItsIconAtTheOfficerWhoWarns) {
  // The standing officer warns first, then the walker, each in a game of his own, so the arrow is
  // tried with a still and a moving target.
  for (size_t warner : {size_t(1), size_t(0)}) {
    SCOPED_TRACE(warner);
    Throw t(Patrol());
    t.StartPlaying();
    JingChaController& j = t.officer(warner);
    // The other officer is held back so that the icon can belong to one warning alone.
    t.officer(1 - warner).timer = -1000;
    EXPECT_FALSE(t.page().policeItem->activeSelf());
    ASSERT_TRUE(t.h.RunUntil([&] { return j.isShowHint; }, j.timeDataArr[0].idleTime + 1));
    ASSERT_TRUE(t.page().policeItem->activeSelf());
    engine::Camera* ui = engine::Camera::Find("UICamera");
    ASSERT_TRUE(ui);
    for (int i = 0; i < 3; ++i) {
      t.h.Advance(0.25);  // a walking officer goes on while he warns; the arrow follows
      // Where the arrow is drawn and the way it points, on the screen.
      const engine::Transform& arrow = t.page().policeArrow->transform();
      const engine::Vec2 at(ui->WorldToScreenPoint(arrow.position()));
      // A point 10 units along the arrow's up axis, projected as well, turns its rotation into a
      // direction in screen pixels. The officer comes through the eye camera and the arrow through
      // the UI camera, so the screen is where the two can be compared.
      const engine::Vec2 tip(ui->WorldToScreenPoint(arrow.position() + arrow.up() * 10.0f));
      const engine::Vec2 officer(t.player().mCam->WorldToScreenPoint(j.transform().position() + engine::Vec3(0, 1, 0)));
      // A cosine above 0.995 allows a little under 6 degrees between the arrow and the true
      // direction.
      EXPECT_GT(glm::dot(glm::normalize(tip - at), glm::normalize(officer - at)), 0.995f) << i;
    }
    ASSERT_TRUE(t.h.RunUntil([&] { return !j.isShowHint; }, 2));
    EXPECT_FALSE(t.page().policeItem->activeSelf()) << "the icon goes with the warning";
  }
}
