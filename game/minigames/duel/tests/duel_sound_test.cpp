// The duel's sounds at their moments: the throw of each kind after its delay, the hit, the
// defender's throw-back.
#include "duel_fixture.h"

#include "engine/audio/audio.h"
#include "game/services/audio_manager.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
// Dereferences both lookups unchecked, so the duel's scene must hold an AudioManager object with
// its component.
AudioManager& Audio(Duel& f) { return *f.h.scene().Find("AudioManager")->GetComponent<AudioManager>(); }
// A sound with several voices may be playing on any one of them, and entries in the list can be
// null.
bool AnyPlaying(Duel& f, const std::string& name) {
  for (engine::AudioSource* v : Audio(f).MultiVoices(name))
    if (v && v->isPlaying()) return true;
  return false;
}
}  // namespace

TEST(DuelSound, TheThrowSoundsAfterItsDelayAndTheHitLands) {
  Duel f(LevelOf(1));
  f.StartPlaying();
  Attacker& a = f.attacker();
  const WeaponInfo& info = *WeaponInfoOf(a.weaponType);
  // Finds the moment of the throw: showTime above 0 means the aim line has been shown, and a false
  // isShowAimLine means Attack has hidden it again. Without the showTime test, an object that has
  // not aimed yet would match too.
  ASSERT_TRUE(f.h.RunUntil([&] { return a.weapon && a.weapon->showTime > 0 && !a.weapon->isShowAimLine; }, 6));
  EXPECT_FLOAT_EQ(a.anim->speed, Attacker::kSlowThrow) << "attackers throw at half speed";
  // Brackets the delay by 0.05 s on each side: a delay of 0.8 must be silent at 0.75 and playing
  // at 0.85.
  f.h.Advance(info.throwSoundDelay - 0.05);
  EXPECT_FALSE(f.Playing(info.throwSound));
  f.h.Advance(0.1);
  EXPECT_TRUE(f.Playing(info.throwSound));
  ASSERT_TRUE(f.h.RunUntil([&] { return f.defender().IsDead(); }, 4));
  f.h.Step(1);
  EXPECT_TRUE(AnyPlaying(f, "5_JiZhong"));
  EXPECT_TRUE(f.defender().yanWu) << "a smoke puff where it hit";
}

TEST(DuelSound, TheDefendersThrowSoundsAfterItsDelayAndTheAttackerFalls) {
  Duel f(LevelOf(1));
  f.StartPlaying();
  f.DodgeWave();
  f.ThrowBack();
  // The same bracket, but against the defender's own constant instead of the weapon table's delay.
  f.h.Advance(Defender::kThrowSoundDelay - 0.05);
  EXPECT_FALSE(f.Playing("4_TouZhiWuQi"));
  f.h.Advance(0.1);
  EXPECT_TRUE(f.Playing("4_TouZhiWuQi"));
  ASSERT_TRUE(f.h.RunUntil([&] { return f.attacker().isDead; }, 3));
  f.h.Step(1);
  EXPECT_TRUE(AnyPlaying(f, "5_JiZhong"));
  EXPECT_TRUE(f.attacker().yanWu);
  // Gathers every recorded vibrate call, since the hit's need not be the only one.
  std::vector<Event> buzz;
  for (auto& c : f.host().CallsTo("vibrate")) buzz.push_back(c.args);
  EXPECT_NE(std::find(buzz.begin(), buzz.end(), Event{60, 15}), buzz.end()) << "the hit buzzes";
}
