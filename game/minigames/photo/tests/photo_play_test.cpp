// Mugshots taken with swipes and the shutter: the order asked, the marks, the photos drawn by the
// second camera, the tutorial of the first level.
#include "photo_fixture.h"

#include "engine/anim/animator.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "game/services/prefs_manager.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
int Tutorial() { return LevelOf("Level_7_1"); }
int Shuffled() { return LevelOf("Level_7_2"); }
}  // namespace

TEST(PostureTutorial, TheFixedOrderGuidedStepByStepWins) {
  ASSERT_GT(Tutorial(), 0);
  Studio s(Tutorial());
  s.StartPlaying();
  EXPECT_EQ(s.h.engine().Get<engine::QualitySettings>().shadowDistance, PaiZhaoManager::kShadowDistance);
  EXPECT_EQ(s.m().matchOrder, (std::vector<int>{-1, 0, 1}));
  EXPECT_TRUE(s.h.Find("Canvas/PaiZhao/Gesture")) << "a leftward swipe is shown";
  // Asked is given the page and not the manager, so this ties the sketches the player sees to the
  // order his photos are judged by.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PhotoBot::Asked(s.page(), i), s.m().matchOrder[size_t(i)]) << "sketch " << i;
  s.SwipeLeft();
  EXPECT_EQ(s.m().curDir, -1);
  EXPECT_FALSE(s.h.Find("Canvas/PaiZhao/Gesture")) << "the turn ends the swipe guidance";
  EXPECT_TRUE(s.h.Find("Canvas/PaiZhao/Shutter/Hand")) << "the hand points at the shutter";
  s.ShootAndWait();
  EXPECT_FALSE(s.h.Find("Canvas/PaiZhao/Shutter/Hand"));
  // ShowGesture holds its swing back by 0.8 s, so the gesture cannot be back at the moment of the
  // shot; ShootAndWait outlasts that delay.
  EXPECT_TRUE(s.h.Find("Canvas/PaiZhao/Gesture")) << "a right photo: the next swipe is shown";
  s.SwipeRight();
  EXPECT_EQ(s.m().curDir, 0);
  s.ShootAndWait();
  s.SwipeRight();
  EXPECT_EQ(s.m().curDir, 1);
  // Shoot without the wait, because the marks below are timed from this press.
  s.Shoot();
  EXPECT_EQ(s.m().curOrder, (std::vector<int>{-1, 0, 1}));
  // Three right photos bring marks at 1.1, 1.4 and 1.7 s (kFirstMark, then kAfterRight twice), so
  // all of them are up by 2.3 s.
  s.h.Advance(2.3);
  EXPECT_EQ(s.Marks(), (std::vector<std::string>{"right", "right", "right"}));
  ASSERT_TRUE(s.h.WaitUntilShown("Canvas/Final/Completed", 1));
  EXPECT_EQ(s.StoredLevel(), Tutorial() + 1);
}

TEST(PosturePhoto, AWinLiftsTheStoredOrderSoTheNextLevelDrawsAgain) {
  Studio s(Shuffled());
  s.StartPlaying();
  EXPECT_EQ(s.h.prefs().GetInt("LockOrder"), 1) << "the order is stored for retries";
  const std::vector<int> asked = s.m().matchOrder;
  for (int i = 0; i < 3; ++i) {
    s.TurnTo(asked[size_t(i)]);
    s.ShootAndWait();
  }
  ASSERT_TRUE(s.h.WaitUntilShown("Canvas/Final/Completed", 3));
  EXPECT_EQ(s.h.prefs().GetInt("LockOrder"), 0);
}

TEST(PostureTutorial, AWrongPhotoStopsTheGuidance) {
  Studio s(Tutorial());
  s.StartPlaying();
  s.ShootAndWait();  // facing the camera, where the first photo wants him turned
  EXPECT_FALSE(s.h.Find("Canvas/PaiZhao/Gesture"));
  EXPECT_FALSE(s.h.Find("Canvas/PaiZhao/Shutter/Hand"));
}

TEST(PosturePhoto, MarksComeOneByOneAndAWrongPhotoLoses) {
  // Asked -1, 0, +1; taken -1, -1, +1: right, wrong, right at 1.1, 1.4 and 2.3 s.
  Studio s(Tutorial());
  s.StartPlaying();
  s.SwipeLeft();
  s.ShootAndWait();
  s.ShootAndWait();
  s.TurnTo(1);
  s.Shoot();
  // Every time in the table counts from this press. Each step advances to an absolute moment,
  // third + at, so the frames spent in earlier steps do not add up to an error.
  const double third = s.h.time();
  struct Step { double at; std::vector<std::string> marks; bool red; };
  // The samples lie 0.05 s from the events: one just before the first mark at 1.1 s, the others
  // just after the marks and after the red sketch, which is due at 1.4 + 0.4 = 1.8 s.
  for (const Step& step : {Step{1.05, {"-", "-", "-"}, false}, Step{1.15, {"right", "-", "-"}, false},
                           Step{1.45, {"right", "wrong", "-"}, false}, Step{1.85, {"right", "wrong", "-"}, true},
                           Step{2.35, {"right", "wrong", "right"}, true}}) {
    s.h.Advance(third + step.at - s.h.time());
    EXPECT_EQ(s.Marks(), step.marks) << "at " << step.at << " s";
    // The parent is checked because ShowGous switches the red image's parent on and Init switches
    // it off; the image's own active flag is not touched by either.
    EXPECT_EQ(s.page().reds[1]->transform().parent()->object().activeSelf(), step.red)
        << "the red sketch of the wrong photo fades in 0.4 s after its mark (at " << step.at << " s)";
  }
  EXPECT_FALSE(s.page().reds[0]->transform().parent()->object().activeSelf());
  EXPECT_FALSE(s.page().reds[2]->transform().parent()->object().activeSelf());
  // Together with the wait below this brackets the loss screen: still absent at 3.7 s after the
  // third press, shown within the next 0.3 s.
  s.h.Advance(third + 3.7 - s.h.time());
  EXPECT_FALSE(s.h.Find("Canvas/Final"));
  ASSERT_TRUE(s.h.WaitUntilShown("Canvas/Final/Failed", 0.3));
  s.h.Advance(1);
  EXPECT_FALSE(s.h.Find("Canvas/Final/BtnAdRetry")) << "a plain loss";
  EXPECT_EQ(s.StoredLevel(), Tutorial());
}

TEST(PosturePhoto, TheOrderIsKeptOnARetryAndDrawnAfreshPerSeed) {
  std::vector<std::vector<int>> orders;
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    Studio s(Shuffled(), seed);
    s.StartPlaying();
    // A copy, so that it still holds the first draw when the manager is asked again after the
    // retry.
    const std::vector<int> asked = s.m().matchOrder;
    orders.push_back(asked);
    EXPECT_TRUE(std::is_permutation(asked.begin(), asked.end(), std::vector<int>{-1, 0, 1}.begin()));
    // The first two seeds play through a loss and a retry; the other four only add their draw to
    // the comparison at the end.
    if (seed > 2) continue;
    // The order holds 0 exactly once, so three front photos give one right and two wrong, a
    // certain loss whatever was drawn.
    for (int i = 0; i < 3; ++i) s.ShootAndWait();  // all front: at most one right
    ASSERT_TRUE(s.h.WaitUntilShown("Canvas/Final/Failed", 5));
    ASSERT_TRUE(s.Tap("Canvas/Final/BtnRetry"));
    ASSERT_TRUE(s.h.WaitUntilHidden("Canvas/Final"));
    ASSERT_TRUE(s.h.WaitUntilHidden("Canvas/Common/Fade"));
    ASSERT_TRUE(s.Tap("Canvas/Main/BtnPlay"));
    ASSERT_TRUE(s.h.WaitUntilShown(kPhotoScreen));
    EXPECT_EQ(s.m().matchOrder, asked) << "the retry asks the same order";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PhotoBot::Asked(s.page(), i), asked[size_t(i)]) << "sketch " << i;
  }
  // Three postures have only six orders, so two seeds may well draw the same one. The test
  // therefore asks for a single order that differs from the first, not for six different ones.
  EXPECT_GT(std::count_if(orders.begin(), orders.end(), [&](auto& o) { return o != orders[0]; }), 0)
      << "another level's draw differs";
}

TEST(PosturePhoto, EachPhotoIsTheSecondCamerasOwnSmallTexture) {
  Studio s(Shuffled());
  s.StartPlaying();
  engine::Camera& cam = *s.m().c;
  EXPECT_FALSE(cam.enabled()) << "the photo camera waits";
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(s.page().ris[size_t(i)]->object().activeSelf());
  s.Shoot();
  EXPECT_TRUE(s.Playing("10_KuaiMen")) << "the shutter clicks";
  ASSERT_EQ(s.m().renderTextures.size(), 1u);
  auto& rt = *s.m().renderTextures[0];
  EXPECT_EQ(rt.width(), PaiZhaoManager::kPhotoWidth);
  EXPECT_EQ(rt.height(), PaiZhaoManager::kPhotoHeight);
  EXPECT_EQ(rt.depth(), 16);
  EXPECT_EQ(cam.target(), &rt);
  EXPECT_EQ(s.page().ris[0]->mainTexture(), &rt) << "the slot shows the photo";
  // The camera is found on after one frame and off after three. The texture stays in the slot
  // after that, so the photo remains a still picture while he goes on moving.
  s.h.Step(1);
  EXPECT_TRUE(cam.enabled());
  s.h.Step(2);
  EXPECT_FALSE(cam.enabled()) << "on for the two frames of the capture";
  EXPECT_FALSE(s.Playing("complete"));
  s.h.Advance(0.8);
  EXPECT_TRUE(s.Playing("complete")) << "0.8 s after the shutter";
  // With the 0.8 s above this passes the second the camera needs; a swipe made earlier would be
  // ignored and the second photo would repeat the posture.
  s.h.Advance(0.25);
  s.SwipeLeft();
  s.Shoot();
  ASSERT_EQ(s.m().renderTextures.size(), 2u);
  // One texture shared by all shots would make the first slot change to the second photo, so each
  // shot must have its own.
  EXPECT_NE(s.m().renderTextures[0], s.m().renderTextures[1]);
  EXPECT_EQ(s.page().ris[0]->mainTexture(), s.m().renderTextures[0].get()) << "the first slot keeps its photo";
  EXPECT_EQ(s.page().ris[1]->mainTexture(), s.m().renderTextures[1].get());
}

TEST(PosturePhoto, InputWithinASecondOfAPhotoAndTurnsPastTheSidesDoNothing) {
  Studio s(Shuffled());
  s.StartPlaying();
  s.SwipeLeft();
  s.SwipeLeft();
  EXPECT_EQ(s.m().curDir, -1) << "no further than the side";
  s.Shoot();
  s.h.Advance(0.2);
  s.SwipeRight();
  EXPECT_EQ(s.m().curDir, -1) << "a swipe just after a photo is ignored";
  // Shoot itself asserts that the click lands, so the button still takes the press; index staying
  // at 1 is what shows that no photo came of it.
  s.Shoot();
  EXPECT_EQ(s.m().index, 1) << "so is the shutter";
  // 0.2 s before the ignored swipe, 0.3 s inside Swipe and 0.6 s here make 1.1 s even without the
  // frames of the drag, so the camera is ready again.
  s.h.Advance(0.6);
  s.SwipeRight();
  s.SwipeRight();
  // From -1 two swipes reach 1; this third one has nowhere to go.
  s.SwipeRight();
  EXPECT_EQ(s.m().curDir, 1);
  s.ShootAndWait();
  s.ShootAndWait();
  s.Shoot();
  EXPECT_EQ(s.m().index, 3) << "no fourth photo";
  EXPECT_EQ(s.m().renderTextures.size(), 3u);
}

TEST(PosturePhoto, TheBoardChangesHandsWhenHeTurnsAndStaysOnTheWayBack) {
  Studio s(Shuffled());
  s.StartPlaying();
  PaiZhaoCha& cha = *s.m().playerStr;
  ASSERT_TRUE(cha.paizi && cha.rightHandRoot && cha.leftHandRoot);
  EXPECT_EQ(cha.paizi->transform().parent(), &cha.rightHandRoot->transform());
  struct Case { float swipe; int dir; const char* hand; const char* clip; };
  // The cases run in sequence, each from the posture the last one left. Facing front comes up
  // twice with the board in different hands: coming back from the left it is still in the right
  // hand, coming back from the right it stays in the left.
  for (Case c : {Case{-200, -1, "right", "TurnedLeft"}, Case{200, 0, "right", "Idle"}, Case{200, 1, "left", "TurnedRight"},
                 Case{-200, 0, "left", "Idle"}}) {
    s.Swipe(c.swipe);
    EXPECT_EQ(s.m().curDir, c.dir);
    engine::SceneObject* hand = std::string(c.hand) == "right" ? cha.rightHandRoot.get() : cha.leftHandRoot.get();
    EXPECT_EQ(cha.paizi->transform().parent(), &hand->transform()) << "at " << c.dir << " the board is in the " << c.hand << " hand";
    // Swipe has already waited 0.3 s; the clip gets as long again to become the animator's current
    // state.
    s.h.Advance(0.3);
    EXPECT_TRUE(cha.anim->GetCurrentAnimatorStateInfo().IsName(c.clip)) << c.clip;
    EXPECT_EQ(PhotoBot::Facing(s.m()), c.dir) << "he is drawn facing that way";
  }
}
