// Every thrown object, from its template: it loads, flies its line, hits a body's head through a
// trigger contact, and, aimed aside, flies past and completes.
#include "duel_fixture.h"

#include <glm/geometric.hpp>

#include "engine/core/scene.h"
#include "game/minigames/duel/duo_zi_dan_aim_line.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

// The parameter is the type's number. The range 0 to kWeaponTypeCount gives 0 to 10, so raising
// the count adds the new type to both tests.
class WeaponCase : public ::testing::TestWithParam<int> {};

std::string NameOf(const ::testing::TestParamInfo<int>& info) { return std::string(WeaponName(WeaponType(info.param))); }

// An object of the type thrown from 6 units in front of the defender at a point beside its head.
struct Throw {
  Duel& f;
  Weapon* w = nullptr;
  engine::SceneObject* end = nullptr;
  engine::SceneObject* mid = nullptr;
  // Sets up the throw by hand, without an attacker. The mid point lies halfway along the 6 units,
  // moved 1.5 aside and 0.6 up to bend the path; when curved is false it stays null, which makes
  // the weapon draw a straight line.
  Throw(Duel& duel, WeaponType type, float aside, bool curved) : f(duel) {
    engine::Scene& scene = f.h.engine().scene();
    const engine::Vec3 head = f.defender().head()->transform().position();
    end = &scene.CreateObject("End");
    end->transform().SetPosition(head + engine::Vec3(aside, 0, 0));
    if (curved) {
      mid = &scene.CreateObject("Mid");
      mid->transform().SetPosition(head + engine::Vec3(1.5f, 0.6f, 3));
    }
    w = f.m().CreateWeapon(type);
    // A template that fails to load leaves w null, and the tests assert on it before they use the
    // rest.
    if (!w) return;
    w->object().SetName("Thrower");
    w->object().transform().SetPosition(head + engine::Vec3(0, 0.2f, 6));
    // With no object for the end to move to, the flight time of 0.8 has no effect on the aim. The
    // line must be drawn before Attack, because the flight later follows its stored points.
    w->ShowAimLine(mid, end, nullptr, 0.8f);
    f.h.Step(1);
    w->SetAttackName("Thrower");
    w->Attack();
  }
};

}  // namespace

// Follows one throw through hold, release, flight and hit. The end point is the head itself, so
// the curve has to lead into it.
TEST_P(WeaponCase, LoadsFliesItsLineAndHitsTheHead) {
  const WeaponType type = WeaponType(GetParam());
  Duel f(LevelOf(1));
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Main/BtnPlay"));
  Throw shot(f, type, 0, true);
  ASSERT_TRUE(shot.w) << "Weapons/" << WeaponName(type) << " loads and holds a Weapon";
  EXPECT_EQ(shot.w->weaponType, type);
  ASSERT_TRUE(shot.w->aimLine && shot.w->trail && shot.w->rotater);
  // Taken while the object lives, to show at the end that the hit destroyed it.
  engine::Ref<Weapon> alive = shot.w;
  const float total = shot.w->aimLine->TotalLen();
  EXPECT_GT(total, 6) << "a curved line is longer than the straight way";
  // 32 stretches of curve have 33 points.
  EXPECT_EQ(shot.w->aimLine->poses.size(), size_t(Weapon::kCurvePoints + 1));
  // Brackets the release by 0.05 s: a type released at 0.8 is still held at 0.75 and flying at
  // 0.85.
  f.h.Advance(Weapon::GetReleaseDelay(type) - 0.05);
  EXPECT_FALSE(shot.w->isAttack) << "still in the hand until the release";
  f.h.Advance(0.1);
  ASSERT_TRUE(shot.w->isAttack);
  EXPECT_TRUE(shot.w->trail->activeSelf()) << "the trail shows at launch";
  const engine::Quat spin0 = shot.w->rotater->transform().localRotation();
  f.h.Advance(0.3);
  // Repeats the lookup of the last physics step, where 0.5 is the lead the weapon adds to its
  // flight distance. If that lead changes in weapon.cpp, this number must follow.
  const PosInfo on = shot.w->aimLine->GetPosInfo(shot.w->t * shot.w->speed + 0.5f);
  EXPECT_LT(glm::length(shot.w->object().transform().position() - on.pos), 1e-3f) << "rides its line";
  // Compares local rotations, so the turning of the whole object along the curve doesn't count as
  // spin.
  const bool spun = engine::math::Angle(spin0, shot.w->rotater->transform().localRotation()) > 1;
  EXPECT_EQ(spun, WeaponInfoOf(type)->spins) << "spins on a curve only when its kind does";
  ASSERT_TRUE(f.h.RunUntil([&] { return f.defender().IsDead(); }, 4)) << "it hit the head";
  EXPECT_EQ(f.m().killerName, "Thrower");
  f.h.Step(1);
  EXPECT_FALSE(alive) << "the object that hit is gone";
}

// The end lies 1.3 beside the head, far enough for the object to miss, and without a mid point the
// line holds just its two ends.
TEST_P(WeaponCase, AimedAsideItFliesPastAndCompletesBeyondTheEnd) {
  const WeaponType type = WeaponType(GetParam());
  Duel f(LevelOf(1));
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Main/BtnPlay"));
  Throw shot(f, type, 1.3f, false);
  ASSERT_TRUE(shot.w);
  DuoZiDanAimLine& line = *shot.w->aimLine;
  EXPECT_EQ(line.poses.size(), 2u);
  const float total = line.TotalLen();
  EXPECT_NEAR(line.lens[0], total * 1.5f, 1e-3f) << "drawn half as long again";
  ASSERT_TRUE(f.h.RunUntil([&] { return shot.w->IsComplete(); }, 6));
  EXPECT_GT(shot.w->speed * shot.w->t, total + 1);
  // Taking one physics step of 0.02 s off the time must bring the distance back to the limit or
  // below, which proves completion came in the first step past it. The 1e-4 allows for rounding.
  EXPECT_LE(shot.w->speed * (shot.w->t - 0.02f), total + 1 + 1e-4f) << "in the first step past the end";
  EXPECT_FALSE(f.defender().IsDead());
  const engine::Vec3 at = shot.w->object().transform().position();
  f.h.Advance(0.5);
  // Completion doesn't stop the flight: at the default speed of 5, half a second covers 2.5 units.
  EXPECT_GT(glm::length(shot.w->object().transform().position() - at), 2) << "still flying on";
}

INSTANTIATE_TEST_SUITE_P(EveryWeaponType, WeaponCase, ::testing::Range(0, kWeaponTypeCount), NameOf);

// 11 is the first number past the table and -1 the last before it, so both ends of the bounds
// check are tried. The release delays are twice the table's values, as 0.3333 gives 0.6666.
TEST(WeaponTable, OutsideTheTableGivesTheFallbacks) {
  const WeaponType bad = WeaponType(11);
  EXPECT_EQ(Weapon::GetAttackType(bad), 0);
  EXPECT_EQ(Weapon::GetAttackDelay(bad), 0);
  EXPECT_EQ(Weapon::GetStandType(bad), 0.4f);
  EXPECT_EQ(Weapon::GetReleaseDelay(WeaponType(-1)), 0);
  EXPECT_EQ(WeaponResource(WeaponType::MianBao), "Weapons/MianBao");
  // The light ones leave sooner; the wrench throws from the swing.
  for (WeaponType t : {WeaponType::TiaoLiaoPing, WeaponType::FeiZao, WeaponType::ShiTou})
    EXPECT_FLOAT_EQ(Weapon::GetReleaseDelay(t), 0.6666f);
  EXPECT_FLOAT_EQ(Weapon::GetReleaseDelay(WeaponType::BanShou), 0.8f);
  EXPECT_FLOAT_EQ(Weapon::GetAttackType(WeaponType::BanShou), 0.6f);
  EXPECT_FLOAT_EQ(Weapon::GetStandType(WeaponType::BanShou), 0.4f);
}
