// Darts played through the pointer on the main scene: a win, running out and its second chance
// of one dart, the throw's timing (sounds, buzz, praise, points) and the taps that do nothing.
#include "darts_fixture.h"

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect_transform.h"
#include "game/minigames/darts/fei_biao.h"
#include "game/minigames/tests/second_chance.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
// Collects the arguments of each vibrate call in call order, so comparing the result with a list
// checks the number of buzzes as well as their values.
std::vector<Event> Buzz(KindFixture& f) {
  std::vector<Event> out;
  for (auto& c : f.host().CallsTo("vibrate")) out.push_back(c.args);
  return out;
}
}  // namespace

// The rules settle at the tap, while what the player sees and hears follows in steps. The checks
// therefore run along one clock started by the throw, at 0, 0.55, 0.75 and 1.05 seconds, and their
// order matters.
TEST(DartsPlay, ATrebleTwentyReachesTheFirstTargetAndTheDartSticksWhereItScored) {
  Darts f("Level_8_1");
  ASSERT_GT(LevelOf("Level_8_1"), 0) << "the level table has no Level_8_1";
  f.StartPlaying();
  EXPECT_EQ(f.h.engine().Get<engine::QualitySettings>().shadowDistance, RengFeiBiaoManager::kShadowDistance);
  EXPECT_EQ(f.Score(), "0/60");
  EXPECT_EQ(f.Icons(), "11111");
  EXPECT_EQ(f.m().displayFeiBiaos.size(), 4u) << "four spare darts in the box, one in the hand";
  EXPECT_TRUE(f.h.Find("Canvas/RengFeiBiao/Hint"));

  // Distance 0.32 lies in the treble ring and angle 0 in the segment worth 20, so one dart gives 3
  // x 20 = 60, exactly the target.
  f.ThrowAt(0.32f, 0);  // treble 20
  EXPECT_EQ(f.m().score, 60) << "settled at the tap";
  EXPECT_TRUE(f.m().isGameEnd);
  EXPECT_EQ(f.Icons(), "11110") << "the icons go out from the right";
  EXPECT_TRUE(f.Playing("11_FeiBiaoTouChu"));
  EXPECT_FALSE(f.m().displayFeiBiaos[3]->activeSelf()) << "the spare dart taken from the box";
  // Taken right after the tap, to compare with the place where the dart ends up once its flight is
  // over.
  const engine::Vec3 aim = f.board().AimPoint();
  f.h.Advance(0.55);
  EXPECT_TRUE(f.Playing("12_FeiBiaoJiZhong"));
  EXPECT_EQ(Buzz(f), (std::vector<Event>{{40, 15}, {50, 20}}));
  f.h.Advance(0.2);  // 0.75 s
  EXPECT_TRUE(f.Playing("UI_success"));
  EXPECT_TRUE(f.h.Find("Canvas/RengFeiBiao/Marks/AddScore"));
  EXPECT_EQ(f.page().addScore->text, "+60");
  EXPECT_EQ(f.Score(), "60/60");
  EXPECT_TRUE(f.board().winEffect->activeSelf());
  EXPECT_FALSE(f.h.Find("Canvas/RengFeiBiao/Amazing")) << "the praise waits a second";
  // This makes 0.75 + 0.3 = 1.05 s since the throw, just past the second the praise waits.
  f.h.Advance(0.3);
  EXPECT_TRUE(f.h.Find("Canvas/RengFeiBiao/Amazing"));
  // Inactive objects are included because the spare taken from the box is switched off, not
  // removed; without them the count would fall short of five.
  auto darts = f.m().object().GetComponentsInChildren<FeiBiao>(true);
  ASSERT_EQ(darts.size(), 5u) << "four spares and the thrown one";
  // Relies on the thrown dart coming after the spares in the children's order.
  FeiBiao* thrown = darts.back();
  EXPECT_FALSE(thrown->isFlying);
  EXPECT_LT(glm::length(thrown->transform().position() - aim), 1e-3f) << "the dart sticks where it scored";
  // A dot product below -0.8 means the two axes point against each other to within about 37
  // degrees, which leaves the dart some tilt.
  EXPECT_LT(glm::dot(thrown->transform().forward(), f.board().center->transform().forward()), -0.8f)
      << "point first into the board (its axis faces the player)";
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Completed", 1.5));
  EXPECT_EQ(f.StoredLevel(), LevelOf("Level_8_1") + 1);
  EXPECT_TRUE(f.Logged({Global::LevelRange(LevelOf("Level_8_1")), "level_complete", std::to_string(LevelOf("Level_8_1"))}));
}

// Taps at 0.5 s and 1.0 s after the throw must be taken by the touch area yet throw nothing; the
// one at 1.15 s throws. The aim is still held at the same spot, so the second dart scores 1 as
// well.
TEST(DartsPlay, TapsWhileTheHandRecoversAndAfterTheLastDartDoNothing) {
  Darts f("Level_8_1");
  f.StartPlaying();
  f.ThrowAt(0.2f, 18);  // single 1
  f.h.Advance(0.5);
  ASSERT_TRUE(f.h.Press(kDartsTouch));
  f.h.Advance(0.5);
  ASSERT_TRUE(f.h.Press(kDartsTouch));
  EXPECT_EQ(f.m().feiBiaoCount, 1) << "within 1.1 s of the throw";
  f.h.Advance(0.15);  // 1.15 s
  ASSERT_TRUE(f.h.Press(kDartsTouch));
  EXPECT_EQ(f.m().feiBiaoCount, 2);
  EXPECT_EQ(f.m().Throws(), (std::vector<int>{1, 1}));
  EXPECT_FALSE(f.h.Find("Canvas/RengFeiBiao/Hint")) << "the hint went with the first touch";
}

// Four single fives and a miss leave 20 of 60 points with no darts, so the game is lost but can
// still be won by one good dart.
TEST(DartsPlay, RunningOutOffersOneMoreDartThatCanStillWin) {
  Darts f("Level_8_1");
  const std::string level = std::to_string(LevelOf("Level_8_1"));
  f.StartPlaying();
  for (int i = 0; i < 4; ++i) f.ThrowAt(0.2f, 342);  // single 5
  f.ThrowAt(0.6f, 0);                                // off the board
  EXPECT_EQ(f.m().Throws(), (std::vector<int>{5, 5, 5, 5, 0}));
  EXPECT_EQ(f.Icons(), "00000");
  f.h.Advance(0.8);
  EXPECT_EQ(f.Score(), "20/60");
  f.h.Advance(0.35);
  // At 0.8 + 0.35 = 1.15 s the hand has recovered, so what stops this tap is the lack of darts and
  // not the wait between throws.
  ASSERT_TRUE(f.h.Press(kDartsTouch));
  EXPECT_EQ(f.m().feiBiaoCount, 5) << "no dart left";
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Failed", 2));
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/BtnAdRetry", 2)) << "the second chance is offered";
  EXPECT_EQ(f.StoredLevel(), LevelOf("Level_8_1"));

  // The address is kept to show that the second chance resumes this very game instead of building
  // a new one, which would lose the score.
  RengFeiBiaoManager* game = &f.m();
  TakeSecondChance(f, kDarts);
  EXPECT_EQ(&f.m(), game) << "the same game goes on";
  EXPECT_EQ(f.Icons(), "1") << "exactly one more dart";
  EXPECT_EQ(f.Score(), "20/60") << "the score is kept";
  EXPECT_TRUE(f.m().feiBiaoShou->feiBiao->activeSelf()) << "a dart back in the hand";
  // Going past the target wins too: 70 against 60, with no need to hit it exactly.
  f.ThrowAt(0.02f, 0);  // the bull: 20 + 50
  EXPECT_EQ(f.Icons(), "0");
  f.h.Advance(1.2);
  // By now the success sound may already have given way to the final screen, so either one is
  // accepted.
  ASSERT_TRUE(f.Playing("UI_success") || f.h.Find("Canvas/Final"));
  EXPECT_EQ(f.Score(), "70/60");
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Completed", 2));
  EXPECT_EQ(f.StoredLevel(), LevelOf("Level_8_1") + 1);
  EXPECT_TRUE(f.Logged({Global::LevelRange(LevelOf("Level_8_1")), "level_complete", level}));
}

TEST(DartsPlay, MissingWithTheSecondChanceDartOffersItAgain) {
  Darts f("Level_8_1");
  f.StartPlaying();
  // Distance 0.7 is beyond the outermost scoring ring, so all five darts score nothing.
  for (int i = 0; i < 5; ++i) f.ThrowAt(0.7f, 0);
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/BtnAdRetry", 4));
  TakeSecondChance(f, kDarts);
  f.ThrowAt(0.7f, 0);
  // The count starts again from zero with the second chance, so this throw makes it 1 rather than
  // 6.
  EXPECT_EQ(f.m().feiBiaoCount, 1);
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Failed", 3));
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/BtnAdRetry", 2)) << "every run out of darts offers one more";
  EXPECT_EQ(f.StoredLevel(), LevelOf("Level_8_1"));
}

// The throws add up to 6 + 20 + 20 = 46, below this level's 65, so the game does not end while the
// banners are being checked.
TEST(DartsPlay, PraiseByPoints) {
  Darts f("Level_8_2");
  f.StartPlaying();
  struct Case {
    float r, theta;
    const char* banner;  // or none
  };
  // Six points earn no banner, and a single 20 earns the lowest one on either side of the treble
  // ring. The repeated case also shows that a banner can appear a second time.
  const Case cases[] = {{0.2f, 90, nullptr}, {0.2f, 0, "Good"}, {0.45f, 0, "Good"}};
  for (const Case& c : cases) {
    f.ThrowAt(c.r, c.theta);
    f.h.Advance(1.05);
    // All three banners are looked up after each throw, so a wrong one showing fails the test just
    // as a missing one does.
    for (const char* name : {"Good", "Perfect", "Amazing"})
      EXPECT_EQ(f.h.Find(std::string(kDarts) + "/" + name) != nullptr, c.banner && std::string(c.banner) == name)
          << name << " after a throw at " << c.r << ", " << c.theta;
    // Gives the banner time to go away, or the next throw's check could find the old one.
    f.h.Advance(1.2);
  }
  EXPECT_EQ(f.m().Throws(), (std::vector<int>{6, 20, 20}));
  EXPECT_EQ(f.Score(), "46/65");
}

TEST(DartsPlay, TheAimPointJumpsEveryPeriodAndTheMarkerFollowsIt) {
  Darts f("Level_8_3");
  f.StartPlaying();
  engine::Transform* path = f.board().anim->transform().parent();
  const engine::Quat before = path->localRotation();
  const double next = f.board().animTime;
  // A growing animTime is the sign that a jump has happened; the wait allows one period and half a
  // second more.
  ASSERT_TRUE(f.h.RunUntil([&] { return f.board().animTime > next; }, f.board().period + 0.5));
  // Undoing the old rotation first leaves just the turn made by the jump, whatever angle the path
  // started from.
  const engine::Quat turn = glm::inverse(before) * path->localRotation();
  // A quaternion and its negative describe the same rotation, hence the absolute value: a result
  // of 1 means the turns are equal.
  EXPECT_NEAR(std::fabs(glm::dot(turn, engine::math::Euler({0, 162, 0}))), 1, 1e-4) << "162 degrees about its up";
  // The marker sits over the aim point on screen (placed after the animation).
  f.h.Step(1);
  UIManager* ui = UIManager::Instance();
  // The marker goes through the UI camera and the aim point through the game's camera, so both end
  // up in screen pixels and can be compared.
  const engine::Vec2 marker =
      engine::RectTransformUtility::WorldToScreenPoint(ui->uiCamera.get(), f.page().aim->transform().position());
  const engine::Vec2 aim(f.m().cam->WorldToScreenPoint(f.board().AimPoint()));
  EXPECT_LT(glm::length(marker - aim), 3) << "within a few pixels: marker " << marker.x << ", " << marker.y << " aim "
                                          << aim.x << ", " << aim.y << " scale " << f.m().scale;
}

// The hand's sleeve and cuff are what the equipped skin wears on its throwing forearm.
TEST(DartsPlay, TheSleeveWearsTheEquippedSkin) {
  struct Case {
    int skin;
    const char *sleeve, *cuff;
  };
  // Compares colours with a small tolerance for rounding and leaves alpha out.
  auto same = [](const engine::Color& a, const engine::Color& b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
  };
  for (const Case& c : {Case{1, "#f28c28", nullptr},     // orange overalls, no band: a darker cuff
                        Case{11, "#e9eef5", "#3a7bd5"},  // the astronaut's white suit, blue band
                        Case{7, "#d9966a", nullptr}}) {  // the boxer's bare arm
    // The skin is fixed when the fixture is built, so each case needs its own.
    Darts f("Level_8_1", 1, c.skin);
    f.StartPlaying();
    auto* arm = f.m().feiBiaoShou->shou->GetComponent<engine::PrimitiveModel>();
    ASSERT_TRUE(arm);
    engine::Color sleeve, cuff;
    ASSERT_TRUE(engine::Color::FromHex(c.sleeve, sleeve));
    // Without a band the cuff is the sleeve's colour at 85 percent: a red of 242 becomes about
    // 206.
    if (c.cuff) ASSERT_TRUE(engine::Color::FromHex(c.cuff, cuff));
    else cuff = {sleeve.r * 0.85f, sleeve.g * 0.85f, sleeve.b * 0.85f, 1};
    // Parts are picked by position, 4 for the sleeve and 5 for the cuff, so reordering the arm's
    // parts breaks these checks.
    EXPECT_TRUE(same(arm->parts.at(4).color, sleeve)) << "skin " << c.skin << ": the sleeve";
    EXPECT_TRUE(same(arm->parts.at(5).color, cuff)) << "skin " << c.skin << ": the cuff";
  }
}
