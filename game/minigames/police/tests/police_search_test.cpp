// The police search on the main scene, played with the finger on the screen's touch area:
// finding the officers in pieces of watching, being noticed, being caught, pulling back in time,
// one officer at a time, the key, and the reticle's reach.
#include "police_fixture.h"

#include <set>

#include "engine/anim/animator.h"
#include "engine/render/field_of_vision.h"
#include "engine/render/image_effects.h"
#include "engine/render/outline.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/image.h"
#include "game/minigames/police/police_rules.h"
#include "game/minigames/police/shou_skin.h"
#include "game/services/prefs_manager.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

// Watches the officer until just after he notices, then pulls back and waits for his look to end:
// one safe piece of progress.
void WatchOnePiece(Search& s, JingChaCtrl& j) {
  // A failed ASSERT returns from this helper only, not from the test, so a caller that loops over
  // pieces needs its own limit.
  ASSERT_TRUE(s.LookAt(j));
  ASSERT_TRUE(s.h.RunUntil(
      [&] {
        s.Track(j);
        // Turning grey ends the piece as well: a found officer notices no more, so waiting for
        // isLook alone would run into the timeout.
        return j.isLook || j.isGray;
      },
      4));
  s.Up();
  ASSERT_TRUE(s.UntilCalm());
}

// Looks at the officer until he notices the player.
bool UntilNoticed(Search& s, JingChaCtrl& j) {
  // LookAt has to succeed first, since it presses and sets the lastOff that Track measures the
  // speed from.
  return s.LookAt(j) && s.h.RunUntil(
                            [&] {
                              s.Track(j);
                              return j.isLook;
                            },
                            3);
}

}  // namespace

TEST(PoliceSearch, EveryOfficerFoundInPiecesWins) {
  // Checked before the Search is built from the same lookup, so a missing table row fails here
  // with its own message.
  ASSERT_GT(LevelOf("Level_13_1"), 0) << "the level table has the police search";
  Search s("Level_13_1");
  s.StartPlaying();
  EXPECT_TRUE(s.h.Find("Canvas/ZhaoJingCha/Hint")) << "the press hint waits for the first touch";
  EXPECT_FALSE(s.page().aim->activeSelf()) << "no reticle while hidden";
  EXPECT_TRUE(s.h.Find("Canvas/Point")) << "the checkpoint row counts two officers";
  for (size_t i = 0; i < s.m().jingChas.size(); ++i) {
    JingChaCtrl& j = s.officer(i);
    int pieces = 0;
    while (!j.isGray && pieces < 8) {
      WatchOnePiece(s, j);
      ++pieces;
      if (!j.isGray) {
        // Progress may reach the limit without greying him; only a value above it does. Hence "at
        // most" here and "greater than" after the loop.
        EXPECT_LE(j.curProgressTime, j.progressTime);
      }
    }
    ASSERT_TRUE(j.isGray) << "officer " << i;
    EXPECT_GT(pieces, 1) << "more than one look is needed: he notices after a second";
    EXPECT_GT(j.curProgressTime, j.progressTime);
    EXPECT_EQ(j.smr->material().color(), JingChaCtrl::kGray);
    // The last officer ends the level, so the checks of a level still running cover only those
    // before him.
    if (i + 1 < s.m().jingChas.size()) {
      EXPECT_FALSE(s.m().IsEnd);
      EXPECT_EQ(s.m().curCount, int(i + 1));
    }
  }
  EXPECT_TRUE(s.m().IsEnd);
  EXPECT_EQ(s.m().curCount, int(s.m().jingChas.size()));
  EXPECT_FALSE(s.h.Find("Canvas/Final")) << "the result waits 1.5 s";
  // Checked before the wait as well as after it, to show that the blur comes with the result and
  // not with the end of play.
  EXPECT_FALSE(s.shou().cam->object().GetComponent<engine::MyBlur>()->enabled());
  ASSERT_TRUE(s.h.WaitUntilShown("Canvas/Final/Completed", 2));
  EXPECT_TRUE(s.shou().cam->object().GetComponent<engine::MyBlur>()->enabled()) << "the level blurs behind the result";
  EXPECT_EQ(s.StoredLevel(), LevelOf("Level_13_1") + 1);
  const int level = LevelOf("Level_13_1");
  EXPECT_TRUE(s.Logged({Global::LevelRange(level), "level_complete", std::to_string(level)}));
}

TEST(PoliceSearch, AnOfficerNoticesAfterMoreThanASecondAndSweepsHisConeRed) {
  Search s("Level_13_1");
  s.StartPlaying();
  JingChaCtrl& j = s.officer(0);
  ASSERT_TRUE(s.LookAt(j));
  // The 0.9 s here and the 0.2 s further down straddle the one-second delay: 0.9 falls short of
  // it, 1.1 is past it.
  s.Watch(j, 0.9);
  EXPECT_EQ(j.smr->object().layer(), engine::kOutlineLayer) << "outlined while under the reticle";
  EXPECT_NE(s.officer(1).smr->object().layer(), engine::kOutlineLayer);
  EXPECT_NE(j.viewArea->layer(), engine::kOutlineLayer) << "his cone is not outlined";
  EXPECT_FALSE(j.isLook);
  EXPECT_FALSE(s.page().RedAreaShown());
  EXPECT_GT(s.page().aimProgress->fillAmount, 0.2f) << "the reticle fills with his progress";
  s.Watch(j, 0.2);
  ASSERT_TRUE(j.isLook);
  EXPECT_TRUE(s.Playing("police_notice")) << "he notices with the alarm";
  EXPECT_TRUE(s.page().RedAreaShown()) << "the warning fades in";
  // Shown but still faint, which tells a warning that is fading in from one that appears at full
  // strength.
  EXPECT_LT(s.page().redArea->color.a, 0.3f);
  EXPECT_FALSE(j.ConeShown()) << "first he turns to face the player";
  s.h.Advance(JingChaCtrl::kFaceTime + 0.05);
  ASSERT_TRUE(j.ConeShown());
  engine::Vec3 toPlayer = s.m().PlayerPos() - j.transform().position();
  // Height is dropped so that only the direction along the ground counts. A dot product above 0.99
  // puts him within about 8 degrees of the player.
  toPlayer.y = 0;
  EXPECT_GT(glm::dot(glm::normalize(toPlayer), j.transform().forward()), 0.99f) << "he faces the player";
  auto* fan = j.viewRens[0]->GetComponent<engine::FieldOfVisionRenderer>();
  // The green runs from 1 down to 0.08. On an even blend a tenth of the sweep gives about 0.91, so
  // the 0.8 leaves room for the frames already spent.
  EXPECT_GT(fan->tint().g, 0.8f) << "the cone starts white";
  // Hiding now keeps the player from being caught when the sweep ends, so the cone can be followed
  // to full red.
  s.Up();
  s.h.Step();
  EXPECT_NE(j.smr->object().layer(), engine::kOutlineLayer) << "no outline once the player hides";
  s.h.Advance(JingChaCtrl::kSweepTime);
  EXPECT_LT(fan->tint().g, 0.2f) << "and ends red";
  // Only z takes watchScale; x ends at its plain full size.
  EXPECT_NEAR(j.viewArea->transform().localScale().x, 1, 1e-3);
  EXPECT_NEAR(j.viewArea->transform().localScale().z, j.watchScale, 1e-3);
}

TEST(PoliceSearch, LookingOutWhileTheConeRestsOnThePlayerIsAPlainLoss) {
  Search s("Level_13_1");
  s.StartPlaying();
  JingChaCtrl& j = s.officer(0);
  ASSERT_TRUE(s.LookAt(j));
  // Tracking goes on through the delay, the turn of 0.4 s and the sweep of 1 s, about 2.4 s in
  // all, so the player is still looking out when the cone comes to rest.
  ASSERT_TRUE(s.h.RunUntil(
      [&] {
        s.Track(j);
        return j.isWatching;
      },
      5));
  // One more frame lets the manager act on isWatching, whichever of the two updated first.
  s.h.Step();
  EXPECT_TRUE(s.m().IsEnd);
  EXPECT_TRUE(s.Playing("police_caught"));
  EXPECT_FALSE(j.isGray);
  s.Up();
  EXPECT_TRUE(s.shou().isShen) << "a release after the end is ignored";
  ASSERT_TRUE(s.h.WaitUntilShown("Canvas/Final/Failed", 2));
  s.h.Advance(3);
  EXPECT_FALSE(s.h.Find("Canvas/Final/BtnAdRetry")) << "no second chance";
  EXPECT_EQ(s.StoredLevel(), LevelOf("Level_13_1"));
}

TEST(PoliceSearch, PullingBackInTimeIsSafeAndTheOfficerTurnsBack) {
  Search s("Level_13_1");
  s.StartPlaying();
  JingChaCtrl& j = s.officer(0);
  const engine::Quat before = j.transform().rotation();
  ASSERT_TRUE(UntilNoticed(s, j));
  s.Up();
  EXPECT_FALSE(s.page().RedAreaShown()) << "hiding takes the warning away";
  // A new press brings the warning back a second later, while it is younger than 2.4 s.
  s.h.Advance(0.1);
  s.Down();
  // Just short of kAimDelay, counted from the press; the 0.2 s allowed next carries the time past
  // it.
  s.h.Advance(0.95);
  EXPECT_FALSE(s.page().RedAreaShown());
  ASSERT_TRUE(s.h.RunUntil([&] { return s.page().RedAreaShown(); }, 0.2)) << "back a second after the press";
  s.Up();
  // Pressing again during the watching second is safe for the first second of reaching out.
  ASSERT_TRUE(s.h.RunUntil([&] { return j.isWatching; }, 3));
  s.Down();
  // Still under kAimDelay, so IsAim() stays false although the hands are already reaching out
  // under the cone.
  s.h.Advance(0.9);
  EXPECT_FALSE(s.m().IsEnd);
  s.Up();
  ASSERT_TRUE(s.UntilCalm());
  // The look has ended by now, but the turn back still needs its kFaceTime, with a little margin.
  s.h.Advance(JingChaCtrl::kFaceTime + 0.05);
  EXPECT_FALSE(s.m().IsEnd);
  EXPECT_FLOAT_EQ(j.watchTime, 0);
  EXPECT_FALSE(j.ConeShown());
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // ignored.
  EXPECT_GT(std::abs(glm::dot(j.transform().rotation(), before)), 0.999f) << "back to his first facing";
}

TEST(PoliceSearch, OnlyTheFirstOfficerUnderTheReticleGainsProgress) {
  Search s("Level_13_1");
  s.StartPlaying();
  JingChaCtrl& first = s.officer(0);
  JingChaCtrl& second = s.officer(1);
  // Stand the second officer right behind the first, in line with the eye.
  const engine::Vec3 eye = s.m().PlayerPos();
  // The eye is lowered to y 0, so for an officer standing at that height the shift of 1.5 runs
  // along the ground, away from the player.
  engine::Vec3 d = first.transform().position() - engine::Vec3(eye.x, 0, eye.z);
  second.transform().SetPosition(first.transform().position() + glm::normalize(d) * 1.5f);
  ASSERT_TRUE(s.LookAt(first));
  // Without this the zero progress below would prove nothing, as the second officer might simply
  // be out of reach.
  ASSERT_TRUE(s.m().IsInView(second)) << "both under the reticle";
  s.Watch(first, 0.8);
  EXPECT_GT(first.curProgressTime, 0.5f);
  EXPECT_FLOAT_EQ(second.curProgressTime, 0);
}

TEST(PoliceSearch, TheReticleReachesAPointAtTheCentreOnlyWithinTheDepthLimit) {
  Search s("Level_13_1");
  s.StartPlaying();
  engine::Camera& cam = *s.shou().cam;
  const engine::Vec2 mid = s.Mid();
  struct Case {
    float depth;  // in units of 100 / scale
    float dx;     // pixels right of the centre, times the scale
    bool inView;
  };
  // The cases sit in pairs around each limit: depths of 0.999 and 1.001 at the centre, then
  // offsets of 90 and 97 at a depth well inside.
  for (const Case c : {Case{0.5f, 0, true}, Case{0.999f, 0, true}, Case{1.001f, 0, false}, Case{0.3f, 90, true},
                       Case{0.3f, 97, false}}) {
    SCOPED_TRACE(::testing::Message() << "depth " << c.depth << " dx " << c.dx);
    // Working in units of the scale keeps the cases valid on any screen size. With a scale of 2, a
    // depth of 0.5 becomes 25 and an offset of 90 becomes 45 pixels.
    const float depth = c.depth * 100 / s.m().scale;
    const engine::Vec3 p = cam.ScreenToWorldPoint({mid.x + c.dx / s.m().scale, mid.y, depth});
    EXPECT_EQ(s.m().IsInView(p), c.inView);
  }
}

TEST(PoliceSearch, AKeyUnderTheReticleFliesToTheKeySlots) {
  Search s("Level_13_3");
  ASSERT_TRUE(s.m().key);
  ASSERT_TRUE(s.m().key->activeSelf()) << "a fresh save shows the key";
  s.StartPlaying();
  const int keys = PrefsManager::Instance()->KeyCount();
  s.Down();
  ASSERT_TRUE(s.h.RunUntil([&] { return s.shou().IsAim(); }, 2));
  // The condition also does the aiming: each call measures the key's offset and may drag. Drag
  // steps the game itself, so such a call takes a frame of its own. The 1 passed to DragToward
  // judges the speed in plain screen pixels.
  ASSERT_TRUE(s.h.RunUntil(
      [&] {
        const engine::Vec2 off = engine::Vec2(s.shou().cam->WorldToScreenPoint(s.m().key->transform().position())) - s.Mid();
        const engine::Vec2 step = PoliceBot::DragToward(off, s.lastOff, float(s.h.engine().clock().deltaTime()), 1);
        s.lastOff = off;
        if (glm::length(step) >= 1) s.Drag(step);
        return !s.m().key->activeSelf();
      },
      4));
  EXPECT_EQ(PrefsManager::Instance()->KeyCount(), keys + 1);
  EXPECT_FALSE(s.m().isShowKey);
}

TEST(PoliceSearch, ABotThatSeesOnlyTheScreenWinsEveryVariantForNineSeedsInTen) {
  for (const char* asset : {"Level_13_1", "Level_13_2", "Level_13_3"}) {
    int wins = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(std::string(asset) + " seed " + std::to_string(seed));
      Search s(asset, seed);
      s.StartPlaying();
      if (s.BotPlaysTo("Canvas/Final/Completed")) ++wins;
      // Asked of each seed, so the one run in ten that may miss the win must not do so by being
      // caught.
      EXPECT_FALSE(s.h.Find("Canvas/Final/Failed")) << "never caught";
    }
    EXPECT_GE(wins, 9) << asset;
  }
}

TEST(PoliceSearch, AProgressOfExactlyOneCountsForTheWinButNeedsMoreToTurnGrey) {
  Search s("Level_13_1");
  s.StartPlaying();
  // Progress() is then exactly 1, for example 4 / 4. That is enough for the count of found
  // officers, while greying asks for more than the limit, so the level can end with nobody grey.
  for (auto& j : s.m().jingChas) j->curProgressTime = j->progressTime;
  s.Down();
  ASSERT_TRUE(s.h.RunUntil([&] { return s.m().IsEnd; }, 2)) << "the first aiming frame counts them all found";
  for (auto& j : s.m().jingChas) EXPECT_FALSE(j->isGray);
  ASSERT_TRUE(s.h.WaitUntilShown("Canvas/Final/Completed", 2));
}

TEST(PoliceSearch, WithOneOfficerTheCheckpointRowStaysHidden) {
  Search s("Level_13_1");
  // Cut down before play starts, so the start of play already sees a single officer.
  s.m().jingChas.resize(1);
  s.StartPlaying();
  EXPECT_FALSE(s.h.Find("Canvas/Point"));
  JingChaCtrl& j = s.officer(0);
  int pieces = 0;
  while (!j.isGray && pieces++ < 8) WatchOnePiece(s, j);
  EXPECT_TRUE(s.Playing("police_found"));
  EXPECT_TRUE(s.m().IsEnd);
  // Looked for again, because finding him must not bring the row up either.
  EXPECT_FALSE(s.h.Find("Canvas/Point"));
}

TEST(PoliceSearch, TheHandsWearTheEquippedSkin) {
  struct Case {
    int skin;
    const char* model;
  };
  for (Case c : {Case{1, "Prisoner_Orange"}, Case{2, "Prisoner_Stripes"}, Case{3, "Prisoner_Beanie"}}) {
    SCOPED_TRACE(c.model);
    // The skin goes into the prefs through the fixture's constructor, because ShouSkin reads it
    // once, in Start; a later change would not show on the hands.
    Search s("Level_13_1", 1, [&](engine::Prefs& p) { p.SetInt("PlayerID", c.skin); });
    // Ties the skin number to the model name, so the colours wanted below come from the same model
    // the hands looked up.
    ASSERT_EQ(Global::Instance()->skinDic.at(c.skin).modelName, c.model);
    ShouSkin::Colours want;
    ASSERT_TRUE(ShouSkin::ColoursOf(c.model, want));
    for (auto& anim : s.shou().anims) {
      auto* arm = anim->object().transform().children()[0]->object().GetComponent<engine::PrimitiveModel>();
      ASSERT_TRUE(arm);
      EXPECT_EQ(arm->parts[0].color, want.sleeve);
      // Part 2 is the first of the hand's own parts. Part 1, the cuff, is a darkened sleeve colour
      // and is not compared.
      EXPECT_EQ(arm->parts[2].color, want.hand);
    }
  }
}

TEST(PoliceSearch, ThePlayerWatchesTheOfficersStillToFindAndTheReticleWhileLookingOut) {
  Search s("Level_13_1");
  s.StartPlaying();
  const MiniGameKind* kind = MiniGameKinds::Find(kPoliceType);
  ASSERT_TRUE(kind && kind->actors);
  auto names = [&] {
    std::set<std::string> out;
    for (const ActorOnScreen& a : kind->actors(s.h.engine())) {
      // Each call of names() thus checks the sizes too, not only who is listed.
      EXPECT_GT(a.width * a.height, 0) << a.name;
      out.insert(a.name);
    }
    return out;
  };
  EXPECT_TRUE(names().empty()) << "behind cover the player watches nothing";
  JingChaCtrl& first = s.officer(0);
  JingChaCtrl& second = s.officer(1);
  // The checks below tell the officers apart by name alone, and a set would merge two of the same
  // name.
  ASSERT_NE(first.object().name(), second.object().name());
  ASSERT_TRUE(s.LookAt(first));
  const std::set<std::string> looking = names();
  // Only membership is asked, since the second officer is still to be found and may be listed as
  // well. The last check can name the exact set.
  EXPECT_TRUE(looking.count("Aim") && looking.count(first.object().name())) << "the reticle and the officer under it";
  // The finger is still down from LookAt, so the first piece carries on with that press; each
  // piece ends with a release.
  for (int pieces = 0; !first.isGray && pieces < 8; ++pieces) WatchOnePiece(s, first);
  ASSERT_TRUE(first.isGray);
  EXPECT_TRUE(names().empty()) << "pulled back";
  ASSERT_TRUE(s.LookAt(second));
  EXPECT_EQ(names(), (std::set<std::string>{"Aim", second.object().name()})) << "the found officer is off the watch";
}
