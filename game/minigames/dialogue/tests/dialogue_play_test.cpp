// Interrogations on the main scene, played by tapping the answer buttons: a won and a lost one
// with their ending scenes and timings, the analytics of each answer, and the edge cases a player
// notices (a quick second tap, the typing time, the result screen's silence after a loss).
#include "dialogue_fixture.h"

#include <set>
#include <utility>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/scene_object.h"
#include "engine/render/render_system.h"
#include "game/rewards/charater_skin.h"

using namespace lockup;
using namespace lockup::testing;

// Follows one winning path to its result and then steps the clock through the ending scene,
// checking what is on the screen between its moments.
TEST(Dialogue, WonThroughTheButtons) {
  const int level = LevelOf("Level_2_1");
  ASSERT_GT(level, 0) << "the level table plays Level_2_1";
  Interrogation d("Level_2_1");
  d.StartPlaying();
  EXPECT_EQ(d.h.engine().Get<engine::QualitySettings>().shadowDistance, DuiHuaManager::kShadowDistance);
  EXPECT_TRUE(d.h.Find("Canvas/DuiHua/Hint")) << "the hint pulses until the first answer";
  ASSERT_TRUE(d.h.RunUntil([&] { return d.Offered(); }, 5));
  EXPECT_EQ(d.page().answer1->text, d.m().curAnswer1->content);
  EXPECT_EQ(d.page().btn_a1->sprite.name(), UIDuiHua::kLieBg) << "\"" << d.page().answer1->text << "\" is a lie";
  EXPECT_EQ(d.page().btn_a2->sprite.name(), UIDuiHua::kTruthBg);

  // Node names, not labels: Choose finds which button offers the node, so the path holds whichever
  // side an answer is on.
  const char* path[] = {"NoCake", "Foam", "Laundry", "Dog"};
  for (const char* answer : path) {
    // Choose waits for the line to type out and the answers to pop in, so the loop needs no delays
    // of its own. The log is read right after the tap, before the answer has counted.
    d.Choose(answer);
    EXPECT_TRUE(d.Logged({"DuiHua", "Level_2_1", answer})) << "each answer is logged by its node's name";
  }
  EXPECT_EQ(d.Answers(), (std::vector<std::string>{"NoCake", "Foam", "Laundry", "Dog"}));
  // Read while the last offer is still on the buttons, before the choice counts and the answers
  // go.
  EXPECT_EQ(d.page().btn_a2->sprite.name(), UIDuiHua::kOtherBg) << "neither a lie nor the truth";
  ASSERT_TRUE(d.h.RunUntil([&] { return d.m().isEnd; }, 1));
  // The moment the winning choice counts, from which the manager's delays run.
  const double ended = d.h.time();
  EXPECT_EQ(d.m().curQuestion->object().name(), "FreeDog");
  EXPECT_FALSE(d.h.Find(kAnswer1)) << "the answers go";
  EXPECT_EQ(d.page().question->color, UIDuiHua::kGreen) << "the last line in green";
  d.h.Advance(0.5);
  EXPECT_FALSE(d.h.Find("Canvas/DuiHua/Hint"));

  // The ending scene: the page closes and the camera swings round to the player's prisoner.
  engine::Transform& cam = d.m().cam->transform();
  // Taken about 0.5 s after the choice, before the scene starts to move the camera at 1.5 s.
  const engine::Vec3 start = cam.position();
  // 0.5 s have passed already, and 1.5 - 0.6 adds 0.9 s, which stops just short of the scene.
  d.h.Advance(DuiHuaManager::kWinScene - 0.6);  // 1.4 s after the choice
  EXPECT_TRUE(d.h.Find(kScreen)) << "the won line stays up for a moment";
  EXPECT_FALSE(d.m().player->hasInited);
  // Now 1.6 s after the choice, past `kWinScene`: the page is closed and the prisoner made.
  d.h.Advance(0.2);
  EXPECT_FALSE(d.h.Find(kScreen));
  ASSERT_TRUE(d.m().player->anim) << "the player's prisoner comes out for the ending";
  // Another 1.05 s leads to 2.65 s, after the camera's arrival at 2.5 s and the pose at 2.4 s but
  // well before the result at 4.5 s.
  d.h.Advance(DuiHuaManager::kCameraMove + 0.05);
  EXPECT_LT(Dist(cam.position(), d.m().camPos->transform().position()), 1e-3f);
  // Shows that the camera travelled; had it started at `camPos`, the check above would pass
  // without any move.
  EXPECT_GT(Dist(start, cam.position()), 1);
  EXPECT_TRUE(d.m().player->anim->GetCurrentAnimatorStateInfo(0).IsName("Win"));
  EXPECT_FALSE(d.h.Find("Canvas/Final")) << "the result waits for the scene";
  ASSERT_TRUE(d.h.WaitUntilShown("Canvas/Final/Completed", 3));
  EXPECT_NEAR(d.h.time() - ended, DuiHuaManager::kWinResult, 0.1);
  EXPECT_EQ(d.StoredLevel(), level + 1);
}

// One confession loses at once; each later moment is then measured from the time the choice
// counted.
TEST(Dialogue, LostWithTheSlamAndTheFailedSoundAtTheirMoments) {
  const int level = LevelOf("Level_2_1");
  Interrogation d("Level_2_1");
  d.StartPlaying();
  d.Choose("Slice");
  ASSERT_TRUE(d.h.RunUntil([&] { return d.m().isEnd; }, 1));
  const double ended = d.h.time();
  EXPECT_EQ(d.page().question->color, UIDuiHua::kRed) << "the last line in red";
  EXPECT_FALSE(d.h.Find(kAnswer2));
  ASSERT_TRUE(d.h.RunUntil([&] { return d.Playing("3_PaiZhuoZi"); }, 1));
  EXPECT_NEAR(d.h.time() - ended, DuiHuaManager::kLoseSlam, 0.05) << "the slam on the table";
  // The slam comes 0.25 s after the trigger, when the animator may still be blending into the
  // pose, so the state it is going to counts as well.
  EXPECT_TRUE(d.m().shenXunGuan->anim->GetCurrentAnimatorStateInfo(0).IsName("Lose") ||
              d.m().shenXunGuan->anim->GetNextAnimatorStateInfo(0).IsName("Lose"));
  // Still unset at the slam; the manager sets it together with the failure sound.
  EXPECT_FALSE(Global::lockFailed);
  ASSERT_TRUE(d.h.RunUntil([&] { return d.Playing("failed"); }, 2));
  // 1 + 0.5 = 1.5 s after the choice: the sound's delay starts with the scene.
  EXPECT_NEAR(d.h.time() - ended, DuiHuaManager::kLoseScene + DuiHuaManager::kLoseFailed, 0.05);
  EXPECT_TRUE(Global::lockFailed);
  EXPECT_FALSE(d.h.Find(kScreen)) << "the ending scene has closed the page";
  ASSERT_TRUE(d.h.WaitUntilShown("Canvas/Final/Failed", 3));
  EXPECT_NEAR(d.h.time() - ended, DuiHuaManager::kLoseResult, 0.1);
  engine::AudioSource* failed = AudioManager::Instance()->SingleVoice("failed");
  ASSERT_TRUE(failed && failed->isPlaying());
  // The sound began at 1.5 s and the result shows at 3.5 s, so the voice is about 2 s in. Playing
  // it again with the result would have put it back near zero.
  EXPECT_GT(failed->time(), 1.5f) << "the result screen does not play the failure again";
  EXPECT_TRUE(d.m().player->anim->GetCurrentAnimatorStateInfo(0).IsName("Lose"));
  // Leaves time for a retry button that would appear late.
  d.h.Advance(3);
  EXPECT_FALSE(d.h.Find("Canvas/Final/BtnAdRetry")) << "a lost interrogation is a plain loss";
  // A loss keeps the stored level, where a win moves it on by one.
  EXPECT_EQ(d.StoredLevel(), level);
  EXPECT_TRUE(d.Logged({"DuiHua", "Level_2_1", "Slice"}));
}

// The second tap is tried on both buttons, as it could repeat the same answer or count as the
// other one.
TEST(Dialogue, TwoQuickTapsGiveOneAnswer) {
  struct Case {
    const char* name;
    const char* second;
  };
  for (const Case c : {Case{"the same button", kAnswer1}, Case{"the other button", kAnswer2}}) {
    SCOPED_TRACE(c.name);
    Interrogation d("Level_2_1");
    d.StartPlaying();
    d.Choose("NoCake");
    // Within the 0.55 s that UntilCounted allows for the shake, so the first answer has not
    // counted yet.
    d.h.Advance(0.1);
    ASSERT_TRUE(d.h.Press(c.second)) << "the shaking buttons still take taps";
    d.UntilCounted();
    EXPECT_EQ(d.m().curQuestion->object().name(), "Cream") << "one answer moved the dialogue on";
    EXPECT_FALSE(d.m().isEnd);
    EXPECT_EQ(d.Answers(), std::vector<std::string>{"NoCake"}) << "and one was logged";
    // Waits for the next offer and a second more, since a tap held back would only show once new
    // answers can be taken.
    ASSERT_TRUE(d.h.RunUntil([&] { return d.Offered(); }, 5));
    d.h.Advance(1);
    EXPECT_EQ(d.m().curQuestion->object().name(), "Cream") << "nothing was left over for the next line";
  }
}

// Checks the count of typed characters as a plain fraction first, then the same line on the page
// against the clock.
TEST(Dialogue, AFortyCharacterLineTypesOutInItsTime) {
  EXPECT_EQ(UIDuiHua::TypedCount(40, 0), 0);
  EXPECT_EQ(UIDuiHua::TypedCount(40, 0.5f), 20);
  EXPECT_EQ(UIDuiHua::TypedCount(40, 1), 40);
  Interrogation d("Level_2_1");
  d.StartPlaying();
  ASSERT_TRUE(d.h.RunUntil([&] { return d.Offered(); }, 5));
  const std::string line = "So tell me, where were you at lunch, Al?";
  ASSERT_EQ(line.size(), 40u);
  // A node outside the level's tree, given straight to the page, so the manager's current line
  // does not change.
  DuiHua node;
  node.content = line;
  d.page().InitQ(&node);
  // Half of the 1.2 s typing time, so about 20 of the 40 characters; the margin allows for the
  // frame it lands on.
  d.h.Advance(0.6);
  const size_t half = d.page().question->text.size();
  EXPECT_NEAR(double(half), 20, 1.5) << "linear: half way at half time";
  // 1.15 s in all: 1.15 / 1.2 * 40 is about 38 characters, so the line is not complete yet. The
  // next 0.1 s takes it past the end.
  d.h.Advance(0.55);
  EXPECT_LT(d.page().question->text.size(), line.size());
  d.h.Advance(0.1);
  EXPECT_EQ(d.page().question->text, line) << "the whole line by 1.2 s";
}

// Wins by the three answers of this level's shortest path, because the prisoner is made only for
// the ending scene.
TEST(Dialogue, ThePlayersPrisonerWearsTheEquippedSkin) {
  Interrogation d("Level_2_3", 1, 6);  // the sixth skin, worn since an earlier run
  d.StartPlaying();
  for (const char* answer : {"Mum", "MumAgain", "Minibus"}) d.Choose(answer);
  // Covers the shake of the last button and the 1.5 s before the scene makes the model.
  ASSERT_TRUE(d.h.RunUntil([&] { return bool(d.m().player->anim); }, 3));
  d.h.Step(2);
  auto* skin = d.m().player->object().GetComponentInChildren<CharaterSkin>();
  ASSERT_TRUE(skin) << "the ending's prisoner is the dressed character";
  ASSERT_TRUE(skin->currSkin);
  EXPECT_EQ(skin->currSkin->name(), "Prisoner_Punk");
  // Both characters come from SpawnCharacter, but the skin belongs to the player's prisoner alone.
  EXPECT_FALSE(d.m().shenXunGuan->object().GetComponentInChildren<CharaterSkin>());
}

// Every line of every interrogation fits the line's panel whole, and every answer its button.
TEST(Dialogue, EveryLineAndAnswerFitsItsBox) {
  for (const char* asset : {"Level_2_1", "Level_2_2", "Level_2_3"}) {
    Interrogation d(asset);
    d.StartPlaying();
    ASSERT_TRUE(d.h.RunUntil([&] { return d.Offered(); }, 5)) << asset;
    // The tree alternates: the interrogator's lines, then the player's answers.
    std::vector<std::pair<DuiHua*, bool>> open{{d.m().startQuestion.get(), true}};
    // Rejoins and loops through `jumpTo` lead back to nodes already read; without this the walk
    // would measure them again, and a loop would never end.
    std::set<DuiHua*> seen;
    while (!open.empty()) {
      auto [node, isLine] = open.back();
      open.pop_back();
      if (!node || !seen.insert(node).second) continue;
      // Successors take the opposite role, which decides the box that they are measured in.
      for (DuiHua* next : node->GetNext()) open.push_back({next, !isLine});
      // The first answer's box stands for both buttons.
      engine::Text& box = isLine ? *d.page().question : *d.page().answer1;
      box.SetText(node->content);
      const engine::TextLayout layout = box.Layout(1);
      EXPECT_TRUE(layout.fits && layout.truncatedLines == 0) << asset << ": " << node->content;
      EXPECT_LE(box.preferredHeight(1), box.rectTransform()->rect().height) << asset << ": " << node->content;
    }
    // Guards against an empty pass: with no start line the loop would skip its one null entry and
    // check nothing.
    EXPECT_GT(seen.size(), 10u) << asset << ": the whole tree was read";
  }
}
