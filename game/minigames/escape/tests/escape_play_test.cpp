// Escapes played on the main scene with taps on the escape screen: a step at a time, a whole
// win, the key on the way.
#include "escape_fixture.h"

#include "engine/render/render_system.h"
#include "engine/ui/image.h"
#include "game/minigames/escape/escape_bot.h"
#include "game/rewards/charater_skin.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
// hideIndex names the next target. It is 1 while the prisoner waits in his starting cover, so
// Spot(e, 1) is where the first tap sends him.
engine::Vec3 Spot(Escape& e, int i) { return e.m().hidePoints[size_t(i)]->transform().position(); }
}  // namespace

TEST(EscapePlay, EveryVariantIsInTheLevelTableAndShowsItsHint) {
  auto levels = EscapeLevels();
  ASSERT_GE(levels.size(), 2u) << "two variants at least";
  Escape e(levels.front().first);
  ASSERT_TRUE(e.h.WaitUntilShown("Canvas/TopHint"));
  EXPECT_EQ(UIManager::Instance()->hintText->text, "Follow the police and escape!");
}

TEST(EscapePlay, ATapSneaksToTheNextSpotAndHidesOnTheOtherSide) {
  Escape e(EscapeLevel(1));
  // The side he starts on decides the checks below: from HideLeft the sidestep goes towards
  // positive x, and he ends the move in HideRight.
  ASSERT_TRUE(e.InState("HideLeft")) << "placed in cover before play";
  e.StartPlaying();
  EXPECT_EQ(e.h.engine().Get<engine::QualitySettings>().shadowDistance, YueYuManager::kShadowDistance);
  EXPECT_TRUE(e.page().hint->activeSelf()) << "the tap hint waits for the first touch";
  EXPECT_FLOAT_EQ(e.page().progress->fillAmount, 1) << "the clock starts full";
  const engine::Vec3 marker = e.m().lightArea->transform().position();
  EXPECT_NEAR(glm::length(marker - (Spot(e, 1) + engine::Vec3(0, 0.02f, 0))), 0, 1e-4f) << "spot 1 is marked";

  // A tap made before the guard has been more than 6 units away is ignored, so the test has to
  // wait for the allowance before it taps.
  ASSERT_TRUE(e.UntilMayMove());
  ASSERT_TRUE(e.Sounding("14_JiaoBu04")) << "the guard's steps while he walks";
  EXPECT_TRUE(e.Voice("14_JiaoBu04")->loop);
  // The volume falls in a straight line with the guard's distance: 0.75 at 6 units, 0.5 at 12, and
  // silence from 24 on.
  EXPECT_NEAR(e.Voice("14_JiaoBu04")->volume, std::clamp(1 - e.m().dst / 24, 0.0f, 1.0f), 0.02f) << "fading with distance";
  EXPECT_FALSE(e.Sounding("jiao-01"));
  const engine::Vec3 start = e.prisoner().transform().position();
  e.TapScreen();
  EXPECT_TRUE(e.prisoner().IsMoving);
  ASSERT_TRUE(e.Sounding("jiao-01")) << "the prisoner's steps while he runs";
  EXPECT_TRUE(e.Voice("jiao-01")->loop);
  EXPECT_FLOAT_EQ(e.Voice("jiao-01")->volume, 0.5f);
  EXPECT_EQ(e.m().hideIndex, 2);
  // Were this tap accepted, hideIndex would reach 3 and the prisoner would be sent past spot 1
  // before hiding there.
  e.TapScreen();
  EXPECT_EQ(e.m().hideIndex, 2) << "a tap while moving does nothing";
  // The step out of cover goes to his right (he hid on the left), then on to the spot.
  e.h.Advance(e.prisoner().sideOffset / e.prisoner().speed * 0.6);
  // Measured after 60% of the sidestep, while he has not yet turned towards the spot: x has
  // changed and z has not.
  const engine::Vec3 out = e.prisoner().transform().position();
  EXPECT_GT(out.x, start.x + 0.4f);
  EXPECT_NEAR(out.z, start.z, 0.05f) << out.x << " " << out.z << " from " << start.x << " " << start.z;
  EXPECT_TRUE(e.InState("Run"));
  ASSERT_TRUE(e.h.RunUntil([&] { return !e.prisoner().IsMoving; }, 4));
  EXPECT_NEAR(glm::length(e.prisoner().transform().position() - Spot(e, 1)), 0, 1e-3f);
  EXPECT_FALSE(e.Sounding("jiao-01")) << "quiet in cover";
  EXPECT_FALSE(e.prisoner().isLeft);
  EXPECT_FALSE(e.prisoner().anim->GetBool("IsLeft"));
  e.h.Advance(0.3);
  EXPECT_TRUE(e.InState("HideRight"));
  // The marker moves on once he is in cover, and shows the target of the next tap rather than the
  // spot he has reached.
  EXPECT_NEAR(glm::length(e.m().lightArea->transform().position() - (Spot(e, 2) + engine::Vec3(0, 0.02f, 0))), 0, 1e-4f);
  EXPECT_FALSE(e.page().hint->activeSelf()) << "hidden half a second after the first press";
  EXPECT_TRUE(e.m().IsGameStart);
}

// Each variant gets a fresh game, and the bot plays it by pointer up to the result screen, so a
// variant that cannot be won fails here under its own trace.
TEST(EscapePlay, TheLastSpotWinsThePaysTheLevelAndLogsTheSpotCount) {
  for (auto [level, variant] : EscapeLevels()) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    Escape e(level);
    e.StartPlaying();
    ASSERT_TRUE(e.BotPlaysTo("Canvas/Final/Completed")) << "won through the pointer";
    const std::string name = "Level_10_" + std::to_string(variant);
    const int spots = int(e.m().hidePoints.size());
    // hideIndex starts at 1 and grows by one with each move, so with 5 spots four moves bring it
    // to 5, one past the last valid index. The logged win uses that same number.
    EXPECT_EQ(e.m().hideIndex, spots);
    EXPECT_TRUE(e.Logged({"YueYu", name, std::to_string(spots)})) << "the win logs the number of hiding spots";
    EXPECT_TRUE(e.Logged({"Level1-50", "level_complete", std::to_string(level)}));
    EXPECT_EQ(e.StoredLevel(), level + 1);
    EXPECT_FALSE(e.m().lightArea->activeSelf());
    EXPECT_FALSE(e.m().endArea->activeSelf());
    EXPECT_TRUE(e.InState("Win"));
    EXPECT_EQ(e.host().CallsTo("flurryLogEventMap").size(), e.Events().size());
    int outcomes = 0;
    for (auto& ev : e.Events()) outcomes += ev[0].AsString("") == "YueYu";
    EXPECT_EQ(outcomes, 1) << "one outcome event per game";
  }
}

// The stored PlayerID is set before the game is built, since the skin is already on the model when
// the escape opens.
TEST(EscapePlay, ThePrisonerWearsTheEquippedSkin) {
  Escape e(EscapeLevel(1), {{"PlayerID", 9}});
  CharaterSkin* skin = e.prisoner().object().GetComponentInChildren<CharaterSkin>();
  ASSERT_TRUE(skin);
  ASSERT_TRUE(skin->currSkin);
  EXPECT_EQ(skin->currSkin->name(), Global::Instance()->skinDic.at(9).modelName);
}

TEST(EscapePlay, TheLastMoveMarksTheEndSpot) {
  Escape e(EscapeLevel(1));
  e.StartPlaying();
  std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(10);
  // The bot acts inside the condition, once each time it is tested. The run ends as soon as the
  // last spot is the next target and the prisoner is in cover, one move short of a win, because
  // winning hides both markers.
  ASSERT_TRUE(e.h.RunUntil(
      [&] {
        bot->Update(e.h.engine());
        return e.m().hideIndex == e.m().LastIndex() && !e.prisoner().IsMoving;
      },
      40));
  EXPECT_FALSE(e.m().lightArea->activeSelf());
  ASSERT_TRUE(e.m().endArea->activeSelf());
  EXPECT_NEAR(glm::length(e.m().endArea->transform().position() - (Spot(e, e.m().LastIndex()) + engine::Vec3(0, 0.02f, 0))), 0, 1e-4f);
}

// The key lies at the first spot of the level that places one.
struct KeyCase {
  // Three keys are the most that can be held. With three in the store the level hides its key, and
  // the move leaves the count at 3.
  int keysHeld;
  bool shown;
  int keysAfter;
};

TEST(EscapeKey, TheFirstMovePicksUpTheKeyWhenTheLevelShowsIt) {
  // Zero stands for no level found. Each level has to be opened to learn whether it places a key,
  // since the level table lists only the level and its variant.
  int keyLevel = 0;
  for (auto [level, variant] : EscapeLevels()) {
    Escape probe(level);
    if (probe.m().key) keyLevel = level;
    if (keyLevel) break;
  }
  ASSERT_GT(keyLevel, 0) << "some escape variant places a key";
  for (const KeyCase& c : {KeyCase{0, true, 1}, KeyCase{1, true, 2}, KeyCase{3, false, 3}}) {
    SCOPED_TRACE("keys held " + std::to_string(c.keysHeld));
    Escape e(keyLevel, {{"KeyCount", c.keysHeld}});
    ASSERT_TRUE(e.m().key);
    EXPECT_EQ(e.m().key->activeSelf(), c.shown);
    EXPECT_EQ(e.m().isShowKey, c.shown);
    e.StartPlaying();
    ASSERT_TRUE(e.UntilMayMove());
    e.TapScreen();
    // The run is still under way 0.2 s after the tap, so a key counted at the tap instead of on
    // arrival would show up here.
    e.h.Advance(0.2);
    EXPECT_EQ(e.Keys(), c.keysHeld) << "not before the move ends";
    ASSERT_TRUE(e.h.RunUntil([&] { return !e.prisoner().IsMoving; }, 5));
    // One more frame lets the game handle the arrival before the store is read.
    e.h.Step();
    EXPECT_EQ(e.Keys(), c.keysAfter) << "counted in the store";
    EXPECT_FALSE(e.m().key->activeSelf());
    auto* game = dynamic_cast<UIGame*>(UIManager::Instance()->uiGame.get());
    ASSERT_TRUE(game);
    if (!c.shown) {
      // The remaining checks follow the key's flight to its slot, which does not happen in this
      // case.
      EXPECT_FALSE(game->key->activeSelf()) << "no flight without a key";
      continue;
    }
    EXPECT_EQ(e.h.prefs().GetInt("LAST_GET_KEY_LEVEL"), keyLevel);
    EXPECT_TRUE(game->key->activeSelf()) << "the key flies to its slot";
    ASSERT_TRUE(e.h.RunUntil([&] { return !game->key->activeSelf(); }, 3));
    // Slots count from zero, so the key that makes the total 2 lands in slot 1, and slot 2 must
    // still show the empty picture.
    const engine::Image* slot = game->keys[size_t(c.keysAfter - 1)].get();
    EXPECT_EQ(slot->sprite.name(), "common_key") << "the slot just filled";
    EXPECT_NEAR(glm::length(game->key->transform().position() - slot->transform().position()), 0, 1e-3f);
    if (c.keysAfter < 3) {
      EXPECT_EQ(game->keys[size_t(c.keysAfter)]->sprite.name(), "common_key0");
    }
  }
}

// The two cases sit on either side of the limit: one key held becomes 2 and the chest stays shut,
// two become 3 and it opens.
TEST(EscapeKey, AfterAWinTheKeyChestOpensOnlyOnceThreeKeysAreHeld) {
  int keyLevel = 0;
  for (auto [level, variant] : EscapeLevels()) {
    Escape probe(level);
    if (probe.m().key) keyLevel = level;
    if (keyLevel) break;
  }
  ASSERT_GT(keyLevel, 0);
  for (int held : {1, 2}) {
    SCOPED_TRACE("keys held before " + std::to_string(held));
    Escape e(keyLevel, {{"KeyCount", held}});
    // With this flag set, the chest would not depend on the number of keys and the last check
    // would mean nothing.
    EXPECT_FALSE(Global::Instance()->IsAlwaysShowKeyBoxUI) << "the main scene leaves the key chest to the keys";
    e.StartPlaying();
    ASSERT_TRUE(e.BotPlaysTo("Canvas/Final/BtnNoThanks"));
    EXPECT_EQ(e.Keys(), held + 1);
    e.h.Advance(0.4);
    // Pressing is retried until the button accepts it, as it may be found before it can be
    // pressed.
    ASSERT_TRUE(e.h.RunUntil([&] { return e.h.Press("Canvas/Final/BtnNoThanks"); }, 6));
    // The progress bar comes first while skins are locked; it hands on to the chests.
    if (e.h.WaitUntilShown("Canvas/Progress", 6)) {
      ASSERT_TRUE(e.h.RunUntil(
          [&] {
            // Either button may be the one on screen, so each pass tries both and ignores the
            // result; the loop ends when the progress screen has gone.
            for (const char* b : {"Canvas/Progress/AddProgress/BtnContinue", "Canvas/Progress/BtnNoThanks"}) e.h.Press(b);
            return !e.h.Find("Canvas/Progress");
          },
          10));
    }
    // The chain goes on to the key chest, or past it (to the lucky chest when due, else the next level).
    ASSERT_TRUE(e.h.RunUntil(
        [&] { return e.h.Find("Canvas/BestReward") || e.h.Find("Canvas/Reward") || e.h.Find("Canvas/Main/BtnPlay"); }, 8));
    // The wait above stops at the first of three possible screens, so this tells whether the key
    // chest was the one that came up.
    EXPECT_EQ(e.h.Find("Canvas/BestReward") != nullptr, held + 1 == 3);
  }
}
