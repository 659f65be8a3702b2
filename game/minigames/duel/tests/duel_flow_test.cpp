// Duels on the main scene, played with drags and taps on the duel's touch area.
#include "duel_fixture.h"

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect_transform.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
// The tests ask for a level by kind of duel instead of naming a fixed id. The first test expects
// each lookup to give an id above 0, and the others build their duel from that id.
int TwoWaves() { return LevelOf(1); }
int ThreeWaves() { return LevelOf(2); }
int Pairs() { return LevelOf(3); }
}  // namespace

TEST(DuelFlow, TheTableHoldsEveryVariant) {
  EXPECT_GT(TwoWaves(), 0);
  EXPECT_GT(ThreeWaves(), 0);
  EXPECT_GT(Pairs(), 0);
  EXPECT_EQ(DuelLevels("LevelB").size(), DuelLevels("Level").size());
}

// Plays a whole duel without a mistake. Points() has one character per wave, 1 for a won wave, so
// two waves read "00", then "10", then "11".
TEST(DuelFlow, TwoWaveWinShowsOneOfTwoThenTwoOfTwo) {
  Duel f(TwoWaves());
  f.StartPlaying();
  EXPECT_EQ(f.h.engine().Get<engine::QualitySettings>().shadowDistance, DuoZiDanManager::kShadowDistance);
  EXPECT_EQ(f.m().RoundCount(), 2);
  EXPECT_EQ(f.Points(), "00");
  // The address is taken now because f.attacker() follows the current wave: once wave 2 starts it
  // returns attackers1[0], and the checks on the fallen attacker still need the old one.
  Attacker* first = &f.attacker();
  f.DodgeWave();
  EXPECT_TRUE(f.Shown("Dodge0")) << "a dodge banner for the object flown past";
  EXPECT_TRUE(f.defender().isReady) << "stands to throw back";
  f.ThrowBack();
  ASSERT_TRUE(f.h.RunUntil([&] { return f.m().roundCount == 1; }, 3)) << "the thrown-back object hit";
  EXPECT_TRUE(first->isDead);
  EXPECT_EQ(f.Points(), "10");
  EXPECT_TRUE(f.Shown("Nice"));
  EXPECT_FALSE(f.m().attackers1[0]->object().activeSelf()) << "wave 2 waits 1.5 s";
  // 1.55 s is just past the 1.5 s pause, so the swap of attackers has happened but the new wave
  // has hardly begun.
  f.h.Advance(1.55);
  EXPECT_TRUE(f.m().attackers1[0]->object().activeSelf());
  EXPECT_FALSE(first->object().activeSelf());
  EXPECT_EQ(&f.attacker(), f.m().attackers1[0].get());
  EXPECT_FALSE(f.defender().isReady) << "back to dodging";

  f.DodgeWave();
  f.ThrowBack();
  ASSERT_TRUE(f.h.RunUntil([&] { return f.m().roundCount == 2; }, 3));
  EXPECT_EQ(f.Points(), "11");
  EXPECT_FALSE(f.h.Find("Canvas/Final")) << "the level ends 1.5 s after the last hit";
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Completed", 3));
  EXPECT_EQ(f.StoredLevel(), TwoWaves() + 1);
  EXPECT_TRUE(f.Logged({"Level1-50", "level_complete", std::to_string(TwoWaves())}));
  // A hit logs an event that starts with "DuoZiDan", as the loss test below expects, so a clean
  // win must have no such event anywhere in its log.
  for (const Event& e : f.Events()) EXPECT_NE(e[0], engine::HostValue("DuoZiDan")) << "nobody hit the player";
}

TEST(DuelFlow, AHitInWaveOneIsAPlainLossNamingTheThrower) {
  Duel f(TwoWaves());
  const std::string level = std::to_string(TwoWaves());
  f.StartPlaying();
  // The name is read before the hit, while this attacker is surely the current one, and is then
  // compared with both killerName and the logged event.
  const std::string thrower = f.attacker().object().name();
  ASSERT_TRUE(f.h.RunUntil([&] { return f.defender().IsDead(); }, 8)) << "standing still, the object hits";
  EXPECT_EQ(f.m().killerName, thrower);
  EXPECT_TRUE(f.Logged({"DuoZiDan", Global::Instance()->CurLevelName, thrower}));
  EXPECT_FALSE(f.Shown("Dodge0")) << "nothing flew past";
  EXPECT_FALSE(f.h.Find("Canvas/Final"));
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Failed", 2));
  // The extra 3 s give a late retry button time to appear; checking at once would pass even if the
  // button came after the failed screen.
  f.h.Advance(3);
  EXPECT_FALSE(f.h.Find("Canvas/Final/BtnAdRetry")) << "no wave won, no second chance";
  EXPECT_TRUE(f.Logged({"Level1-50", "level_try", level}));
  EXPECT_EQ(f.StoredLevel(), TwoWaves());
}

// After a hit in wave two the player takes the second chance, and then dodges the replayed wave or
// stands still in it.
static void SecondChance(bool dodge) {
  // The ASSERT macros return from this function only, not from the calling test. That is enough
  // here because each caller does nothing after the call.
  Duel f(TwoWaves());
  f.StartPlaying();
  // The head height and camera position are taken before anything moves. They serve twice: to
  // prove that the fall and the pull-back happened, and later that the retry undid both.
  const float standing = f.defender().head()->transform().position().y;
  ASSERT_TRUE(f.m().cam);
  const engine::Vec3 view = f.m().cam->transform().position();
  f.DodgeWave();
  f.ThrowBack();
  ASSERT_TRUE(f.h.RunUntil([&] { return f.m().roundCount == 1; }, 3));
  f.h.Advance(1.55);
  Attacker& second = f.attacker();
  ASSERT_EQ(&second, f.m().attackers1[0].get());
  ASSERT_TRUE(f.h.RunUntil([&] { return f.defender().IsDead(); }, 8));
  EXPECT_EQ(f.m().killerName, second.object().name());
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/BtnAdRetry", 5)) << "a wave was won: the second chance is offered";
  EXPECT_LT(f.defender().head()->transform().position().y, standing * 0.5f) << "he lies on the floor";
  EXPECT_GT(glm::length(f.m().cam->transform().position() - view), 1) << "the camera pulled back to show the fall";

  // Both host replies must be in place before the tap: the first says that an ad is ready, the
  // second posts the closed callback once the ad is asked for. The retry goes on from that
  // callback.
  f.host().Answer("internalIsVideoAdsReady", true);
  f.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  // Keeping the manager's address tells a resumed duel from a rebuilt one. A new manager would
  // also have lost the won wave that roundCount and Points() are checked for below.
  DuoZiDanManager* duel = &f.m();
  ASSERT_TRUE(f.Tap("Canvas/Final/BtnAdRetry"));
  ASSERT_TRUE(f.h.WaitUntilShown(kScreen));
  ASSERT_TRUE(f.h.WaitUntilHidden("Canvas/Final"));
  EXPECT_EQ(&f.m(), duel) << "the same duel goes on";
  EXPECT_TRUE(f.m().isSecondChance);
  EXPECT_EQ(f.m().roundCount, 1) << "the won wave stays won";
  EXPECT_EQ(f.Points(), "10");
  EXPECT_EQ(&f.attacker(), &second) << "the current wave again, not the first";
  EXPECT_FALSE(f.m().attackers[0]->object().activeSelf());
  EXPECT_FALSE(f.defender().IsDead());
  EXPECT_FLOAT_EQ(f.defender().x, 0.5f);
  // Two frames are enough for the pose and camera to be applied, and few enough that a slow return
  // to standing would fail the check.
  f.h.Step(2);
  EXPECT_NEAR(f.defender().head()->transform().position().y, standing, 0.05f) << "he stands up again";
  EXPECT_NEAR(glm::length(f.m().cam->transform().position() - view), 0, 1e-3f) << "the camera is back";
  ASSERT_TRUE(f.UntilThrown()) << "the runner runs in again with a fresh object";
  if (dodge) {
    f.DodgeWave();
    f.ThrowBack();
    ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Completed", 5));
    EXPECT_EQ(f.StoredLevel(), TwoWaves() + 1);
  } else {
    ASSERT_TRUE(f.h.RunUntil([&] { return f.defender().IsDead(); }, 8)) << "standing still, the object hits again";
    ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Failed", 5));
    EXPECT_EQ(f.StoredLevel(), TwoWaves());
  }
}

TEST(DuelFlow, AHitInWaveTwoOffersASecondChanceThatReplaysWaveTwo) { SecondChance(true); }
TEST(DuelFlow, AfterTheSecondChanceStandingStillIsHitAgain) { SecondChance(false); }

// A hit reads as a loss before the result screen: the defender falls and the "OUCH!" banner shows.
TEST(DuelFlow, AHitShowsTheFallAndTheLossCueBeforeTheResult) {
  Duel f(TwoWaves());
  f.StartPlaying();
  const float standing = f.defender().head()->transform().position().y;
  ASSERT_TRUE(f.h.RunUntil([&] { return f.defender().IsDead(); }, 8));
  EXPECT_TRUE(f.Shown("Unluck"));
  EXPECT_TRUE(f.Playing("lose"));
  // At 1.2 s the defender must already be down while the result is still held back; the wait at
  // the end then allows 2 s more for it to come.
  f.h.Advance(1.2);
  EXPECT_FALSE(f.h.Find("Canvas/Final")) << "the fall is seen first";
  EXPECT_LT(f.defender().head()->transform().position().y, standing * 0.5f) << "down on the floor";
  EXPECT_TRUE(f.Shown("Unluck"));
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Failed", 2));
}

TEST(DuelFlow, ThreeWavesCountToThree) {
  Duel f(ThreeWaves());
  f.StartPlaying();
  EXPECT_EQ(f.m().RoundCount(), 3);
  EXPECT_EQ(f.Points(), "000");
  const char* expected[] = {"100", "110", "111"};
  for (int wave = 0; wave < 3; ++wave) {
    SCOPED_TRACE(wave);
    f.DodgeWave();
    f.ThrowBack();
    ASSERT_TRUE(f.h.RunUntil([&] { return f.m().roundCount == wave + 1; }, 3));
    EXPECT_EQ(f.Points(), expected[wave]);
    // Each pass steps over the 1.5 s pause so that the next DodgeWave() meets the new wave. After
    // the third win the same time leads to the result screen instead.
    f.h.Advance(1.55);
  }
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Completed", 2));
}

TEST(DuelFlow, TwoAttackersTwoCopiesTheFirstHitWinsTheSecondChangesNothing) {
  Duel f(Pairs());
  f.StartPlaying();
  ASSERT_EQ(f.m().curAttackers.size(), 2u);
  f.DodgeWave();
  EXPECT_TRUE(f.Shown("Dodge0"));
  EXPECT_TRUE(f.Shown("Dodge1")) << "one banner per object, in turn";
  // index counts the dodge banners shown so far, so two objects flown past leave it at 2.
  EXPECT_EQ(f.page().index, 2);
  f.ThrowBack();
  ASSERT_TRUE(f.h.RunUntil([&] { return f.m().weapons.size() == 2; }, 2)) << "one copy at each attacker";
  // Waiting until both attackers are dead makes sure that the second hit has landed. With only the
  // first one down, the check on roundCount would prove nothing.
  ASSERT_TRUE(f.h.RunUntil([&] { return f.attacker(0).isDead && f.attacker(1).isDead; }, 3));
  EXPECT_EQ(f.m().roundCount, 1) << "the second hit changes nothing";
  EXPECT_EQ(f.Points(), "10");
  // The pause is run out as well, since a second hit that counted late or started another wave
  // would show only now.
  f.h.Advance(1.55);
  EXPECT_EQ(f.m().roundCount, 1);
  EXPECT_EQ(f.m().curAttackers[0].get(), f.m().attackers1[0].get()) << "wave 2 started once";
}

TEST(DuelFlow, TheThrowBackComesHalfASecondAfterTheLastObject) {
  Duel f(TwoWaves());
  f.StartPlaying();
  ASSERT_TRUE(f.UntilThrown());
  // Holding far to the left keeps the defender out of the way until every object has flown past,
  // which is what starts the half second.
  f.Hold(-600);
  ASSERT_TRUE(f.h.RunUntil([&] { return f.m().AllComplete(); }, 8));
  f.Lift();
  const double last = f.h.time();
  f.TapScreen();
  EXPECT_FALSE(f.m().canFanJi);
  // Lift() and TapScreen() may use up game time themselves, so it is subtracted: if they took 0.1
  // s, only 0.3 s is added to reach the 0.4 s mark. The further 0.12 s then crosses 0.5 s.
  f.h.Advance(0.4 - (f.h.time() - last));
  f.TapScreen();
  EXPECT_TRUE(f.m().weapons.empty()) << "taps before the half second throw nothing";
  EXPECT_FALSE(f.Shown("Hint2"));
  f.h.Advance(0.12);
  EXPECT_TRUE(f.m().canFanJi);
  EXPECT_TRUE(f.Shown("Hint2"));
  f.TapScreen();
  EXPECT_FALSE(f.m().canFanJi) << "one throw per wave";
  EXPECT_EQ(f.defender().anim->GetFloat("AttackType"), Weapon::GetAttackType(f.defender().weaponType));
  // The copy appears only after the weapon's own attack delay, counted from the tap; 0.05 s is a
  // margin of a few frames.
  f.h.Advance(Weapon::GetAttackDelay(f.defender().weaponType) + 0.05);
  EXPECT_EQ(f.m().weapons.size(), 1u);
  EXPECT_FALSE(f.defender().weapon->object().activeSelf()) << "its own object left the hand";
  f.h.Advance(0.2);
  EXPECT_FALSE(f.Shown("Hint2")) << "the throw-back hint went half a second after the tap";

  // The copies in the air (made at the scene's root) go with the duel.
  engine::Ref<Weapon> copy = f.m().weapons.at(0);
  ASSERT_TRUE(copy);
  // With no parent, the copy would not go along with the destroyed hierarchy as a child. The Ref
  // turning empty after the next frame therefore shows that the duel removed it on its way out.
  ASSERT_EQ(copy->object().transform().parent(), nullptr);
  f.h.engine().scene().Destroy(&f.m().object().transform().root().object());
  f.h.Step(1);
  EXPECT_FALSE(copy);
}

// tx is the target and changes at once, within 0 to 1 with 0.5 as the middle; x follows it over
// time. Targets are therefore compared exactly, but x and the head only after a second and with a
// tolerance.
TEST(DuelFlow, LiftingTheFingerRecentresAndDragsStopAtTheEdges) {
  Duel f(TwoWaves());
  f.StartPlaying();
  f.Hold(-2000);
  EXPECT_FLOAT_EQ(f.defender().tx, 0) << "far past the edge stays at the side";
  f.h.Advance(1);
  EXPECT_LT(f.defender().x, 0.01f);
  EXPECT_LT(f.defender().head()->transform().position().x, -0.4f) << "the head leans out of the middle";
  f.Lift();
  EXPECT_FLOAT_EQ(f.defender().tx, 0.5f);
  f.h.Advance(1);
  EXPECT_NEAR(f.defender().x, 0.5f, 0.01f);
  EXPECT_NEAR(f.defender().head()->transform().position().x, 0, 0.05f);
  f.Hold(2000);
  EXPECT_FLOAT_EQ(f.defender().tx, 1);
  f.h.Advance(1);
  EXPECT_GT(f.defender().head()->transform().position().x, 0.4f);
}

TEST(DuelFlow, TheDodgeHintShowsAfterASecondAndHidesHalfASecondAfterATouch) {
  Duel f(TwoWaves());
  f.StartPlaying();
  EXPECT_FALSE(f.Shown("Hint"));
  f.Hold(100);
  f.Lift();
  // The hold and lift are counted as 10 frames at 60 per second, so this reaches 0.9 s after the
  // start. The next 0.15 s gives 1.05 s, just past the hint's 1 s.
  f.h.Advance(0.9 - 10.0 / 60);
  EXPECT_FALSE(f.Shown("Hint")) << "not yet";
  f.h.Advance(0.15);
  ASSERT_TRUE(f.Shown("Hint")) << "a touch before it showed did not cancel it";
  EXPECT_TRUE(f.Shown("Gesture/Hand"));
  // The hand needs 0.75 s for one sweep to the right. It is sampled about 0.05 s and 0.35 s into
  // the first sweep, so x must have grown; a much longer wait could catch it on the way back.
  const float x0 = f.page().gesture->GetComponent<engine::RectTransform>()->anchoredPosition.x;
  f.h.Advance(0.3);
  EXPECT_GT(f.page().gesture->GetComponent<engine::RectTransform>()->anchoredPosition.x, x0) << "the hand moves";
  f.TapScreen();
  f.h.Advance(0.4);
  EXPECT_TRUE(f.Shown("Hint"));
  f.h.Advance(0.15);
  EXPECT_FALSE(f.Shown("Hint"));
  EXPECT_FALSE(f.Shown("Gesture"));
}

TEST(DuelFlow, AnAttackerWhoseThrowIsStillOutCannotBeHit) {
  Duel f(TwoWaves());
  f.StartPlaying();
  Attacker& a = f.attacker();
  // Puts a new weapon straight into the attacker's chest, 1.2 above his origin, and runs three
  // frames so that the contact can be noticed. The same strike is repeated in three states of his
  // own throw, so only that state can explain a different outcome.
  auto strike = [&] {
    Weapon* w = f.m().CreateWeapon(WeaponType::ShiTou);
    EXPECT_TRUE(w);
    if (w) w->object().transform().SetPosition(a.object().transform().position() + engine::Vec3(0, 1.2f, 0));
    f.h.Step(3);
  };
  strike();
  EXPECT_FALSE(a.isDead) << "nothing counts while it holds its own object";
  ASSERT_TRUE(f.UntilThrown());
  strike();
  EXPECT_FALSE(a.isDead) << "nor while its throw is in the air";
  f.Hold(-600);
  ASSERT_TRUE(f.h.RunUntil([&] { return a.IsComplete(); }, 6));
  strike();
  EXPECT_TRUE(a.isDead) << "once it flew past, a hit on the chest fells it";
  EXPECT_EQ(f.m().roundCount, 1);
}
