// Bus loading on the main scene, played with a finger held on and lifted from the bus screen.
#include "bus_fixture.h"

#include <set>

#include "engine/anim/animator.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/screens/listeners.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

// Alpha is not compared, so two colours that differ only in transparency pass. The what text goes
// into each message to tell one material from the other.
void ExpectColor(const engine::Color& got, const engine::Color& want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 1e-4) << what;
  EXPECT_NEAR(got.g, want.g, 1e-4) << what;
  EXPECT_NEAR(got.b, want.b, 1e-4) << what;
}

// The object must carry a Rigidbody, because the lookup result is used without a null check. That
// holds for the yard's prisoners and the passengers this is called with.
bool Frozen(engine::SceneObject& p) { return p.GetComponent<engine::Rigidbody>()->isKinematic; }

// Returns an empty string both when Canvas/Point is not found and when every row under it is
// inactive, so an empty result reads as "no row on show". With two buses and the first one done it
// gives "xo".
std::string Dots(Yard& y) {
  // The checkpoint row as it shows: "x" reached, "o" not.
  std::string out;
  engine::SceneObject* point = y.h.Find("Canvas/Point");
  if (!point) return out;
  for (auto* row : point->transform().children()) {
    // Inactive rows are passed over, so their dots do not lengthen the string and its size equals
    // the number of points on show.
    if (!row->object().activeSelf()) continue;
    for (auto* dot : row->children())
      out += dot->object().GetComponent<engine::Image>()->sprite.name() == "common_checkpoint_s1" ? 'x' : 'o';
  }
  return out;
}

}  // namespace

// Plays a whole level the good way: a well-filled first bus, then a second that takes the rest.
// The order matters, since each WaitForBus moves the test on to the bus that y.bus() then returns.
TEST(BusLoading, TwoBusesEmptyTheYardAndWin) {
  const int level = LevelOf("Level_5_1");
  ASSERT_GT(level, 0) << "the level table plays Level_5_1";
  Yard y(level);
  ASSERT_TRUE(JiCheManager::Instance());
  // Taken before play as the base for the later sums: the yard and the stored record must both
  // equal crowd less the first load.
  const int crowd = y.m().YardCount();
  ASSERT_EQ(crowd, 64);
  for (engine::SceneObject* p : y.m().YardPrisoners()) EXPECT_TRUE(Frozen(*p)) << "the crowd waits frozen";
  EXPECT_EQ(y.global().JiCheData.index, 0);
  EXPECT_EQ(y.global().JiCheData.people, crowd);
  EXPECT_EQ(y.h.engine().Get<engine::PhysicsWorld>().gravity(), JiCheManager::kGravity);

  y.StartPlaying();
  EXPECT_EQ(y.h.engine().Get<engine::QualitySettings>().shadowDistance, JiCheManager::kShadowDistance);
  EXPECT_FALSE(Frozen(*y.m().YardPrisoners().front()));
  EXPECT_TRUE(y.h.Find("Canvas/JiChe/Hint"));
  EXPECT_EQ(Dots(y), "oo");
  ASSERT_TRUE(y.WaitForBus(1.5)) << "the bus stops 1.2 s after play";
  EXPECT_NEAR(y.bus().door->transform().localPosition().x, QiuChe::kDoorOpenX, 1e-3) << "the door stands open";
  EXPECT_NEAR(y.bus().transform().localPosition().x, JiCheManager::kStopX, 1e-3);

  // 44 is UIJiChe::kGood, the smallest load that earns a banner, and it is still short of the
  // burst.
  ASSERT_TRUE(y.LoadUntil(44)) << "a held finger fills the bus";
  // The count is read from the bus instead of being taken as 44, so the banner check follows the
  // number that really boarded.
  const int loaded = y.bus().Count();
  EXPECT_LT(loaded, JiCheManager::kBurstAt);
  EXPECT_FALSE(y.m().canPress) << "lifting closes the door";
  EXPECT_TRUE(y.page().BannerFor(loaded) && y.page().BannerFor(loaded)->object().activeSelf()) << loaded << " earn a banner";
  y.h.Advance(0.35);
  EXPECT_NEAR(y.bus().door->transform().localPosition().x, QiuChe::kDoorClosedX, 1e-3);
  EXPECT_FALSE(y.h.Find("Canvas/JiChe/Hint")) << "the hint hides after the first touch";
  ASSERT_TRUE(y.h.RunUntil([&] { return Dots(y) == "xo"; }, 1));
  // The first bus is held by pointer because y.bus() stands for the next one after the wait below,
  // while the checks still need the one that left.
  QiuChe* first = &y.bus();
  // Counted again instead of reusing loaded: who is inside is settled as the door shuts, so the
  // number may shift a little. That is also why the floor is 40 and not 44.
  const int firstLoad = first->Count();
  EXPECT_GE(firstLoad, 40);
  for (auto& p : first->FanRens) EXPECT_TRUE(Frozen(*p)) << "passengers ride frozen";
  ASSERT_TRUE(y.WaitForBus(2.5));
  EXPECT_FALSE(first->object().activeSelf()) << "the full bus has left";
  EXPECT_EQ(y.m().qiuCheIndex, 1);
  EXPECT_EQ(y.global().JiCheData.index, 1);
  // The stored record has to agree with the yard, as a second chance is built from it. With 44
  // aboard, 64 - 44 leaves 20 in both.
  EXPECT_EQ(y.global().JiCheData.people, crowd - firstLoad);
  EXPECT_EQ(y.m().YardCount(), crowd - firstLoad);

  // The finger stays down: the last prisoner to board closes the door by itself.
  y.Hold();
  // Holding on cannot burst this bus: at least 40 of the 64 left with the first, so at most 24 are
  // still to board, well below the 56 that burst one.
  ASSERT_TRUE(y.h.RunUntil([&] { return y.m().YardCount() == 0; }, 8));
  EXPECT_FALSE(y.m().canPress);
  y.h.Advance(0.4);
  EXPECT_NEAR(y.bus().door->transform().localPosition().x, QiuChe::kDoorClosedX, 1e-3);
  y.Lift();
  ASSERT_TRUE(y.h.WaitUntilShown("Canvas/Final/Completed", 4));
  EXPECT_EQ(Dots(y).size(), 0u) << "the checkpoint row closes with the screen";
  EXPECT_EQ(y.StoredLevel(), level + 1);
  EXPECT_TRUE(y.Logged({"Level1-50", "level_complete", std::to_string(level)}));
  EXPECT_FALSE(y.Logged({"Level1-50", "level_try", std::to_string(level)}));
}

TEST(BusLoading, SwellsFromThe32ndBurstsAtThe56thAndTheSecondChanceGoesOnFromTheKeptCrowd) {
  const int level = LevelOf("Level_5_2");
  ASSERT_GT(level, 0);
  Yard y(level);
  y.StartPlaying();
  ASSERT_TRUE(y.WaitForBus());
  QiuChe& bus = y.bus();
  auto* m1 = bus.m1->sharedMaterial().get();
  auto* m2 = bus.m2->sharedMaterial().get();
  EXPECT_EQ(m1->color(), bus.m1s);
  EXPECT_EQ(m2->color(), engine::Color::White());
  y.Hold();
  // The crowd boards several at a step; near the mark the yard stands still and the prisoners
  // nearest the door run in one at a time, so the 31st and the 32nd are each seen aboard.
  ASSERT_TRUE(y.h.RunUntil([&] { return bus.Count() >= JiCheManager::kGrowAt - 6; }, 8));
  ASSERT_LT(bus.Count(), JiCheManager::kGrowAt - 1);
  EXPECT_FALSE(bus.hasStartGrow);
  std::vector<engine::SceneObject*> yard = y.m().YardPrisoners();
  const engine::Vec3 door = y.m().trigger->transform().position();
  std::sort(yard.begin(), yard.end(), [&](auto* a, auto* b) {
    return glm::length(a->transform().position() - door) < glm::length(b->transform().position() - door);
  });
  for (engine::SceneObject* p : yard) QiuChe::SetFrozen(*p, true);
  std::set<int> seen;
  for (engine::SceneObject* p : yard) {
    const int before = bus.Count();
    QiuChe::SetFrozen(*p, false);
    ASSERT_TRUE(y.h.RunUntil([&] { return bus.Count() > before; }, 3)) << "the next prisoner boards";
    seen.insert(bus.Count());
    if (bus.Count() < JiCheManager::kGrowAt) {
      EXPECT_FALSE(bus.hasStartGrow) << bus.Count() << " do not swell it";
    }
    if (bus.Count() >= JiCheManager::kGrowAt) break;
  }
  EXPECT_TRUE(seen.count(JiCheManager::kGrowAt - 1)) << "31 aboard was seen";
  EXPECT_TRUE(seen.count(JiCheManager::kGrowAt)) << "32 aboard was seen";
  for (engine::SceneObject* p : yard) QiuChe::SetFrozen(*p, false);
  EXPECT_TRUE(bus.hasStartGrow) << "the 32nd starts the swelling";
  EXPECT_FLOAT_EQ(bus.anim->speed, QiuChe::kGrowSpeed);
  EXPECT_EQ(y.host().CallsTo("vibrateWave").size(), 1u);

  ASSERT_TRUE(y.h.RunUntil([&] { return !y.m().canMove; }, 6)) << "held on, the bus bursts";
  EXPECT_EQ(bus.Count(), JiCheManager::kBurstAt) << "the 56th bursts it and nobody boards after";
  EXPECT_EQ(y.page().onBoard->text, "56 / 55") << "the counter shows who burst it";
  EXPECT_EQ(y.page().waiting->text, std::to_string(120 - JiCheManager::kBurstAt) + " LEFT");
  engine::Transform& doorAt = bus.door->transform();
  const engine::Vec3 doorStood = doorAt.position();
  EXPECT_TRUE(y.Playing("8_BaoZha"));
  EXPECT_FALSE(bus.back->activeSelf());
  EXPECT_FALSE(bus.anim->enabled());
  for (auto& piece : bus.explores) EXPECT_FALSE(piece->isKinematic) << piece->object().name() << " flies";
  for (auto& wall : y.m().qiangs) EXPECT_FALSE(wall->activeSelf());
  EXPECT_FALSE(y.m().trigger->object().activeSelf());
  const int kept = y.m().YardCount();
  EXPECT_EQ(kept, 120 - 56);
  EXPECT_EQ(y.global().JiCheData.index, 0);
  EXPECT_EQ(y.global().JiCheData.people, kept);
  y.h.Advance(0.5);
  ExpectColor(m1->color(), bus.m1e, "m1 turns red within half a second of the swelling");
  ExpectColor(m2->color(), bus.m2e, "m2 turns orange");
  float flung = 0;
  for (auto* p : y.m().YardPrisoners()) flung = std::max(flung, glm::length(p->GetComponent<engine::Rigidbody>()->velocity()));
  EXPECT_GT(flung, 5) << "the burst throws the yard about";
  EXPECT_GT(glm::length(doorAt.position() - doorStood), 0.5f) << "the door flies with the other pieces";
  y.h.Advance(1.2);
  EXPECT_LT(doorAt.position().y, doorStood.y) << "and falls: no door stands in the air";
  y.Lift();

  ASSERT_TRUE(y.h.WaitUntilShown("Canvas/Final/Failed", 3));
  ASSERT_TRUE(y.h.WaitUntilShown("Canvas/Final/BtnAdRetry", 1)) << "a burst always offers the second chance";
  EXPECT_FALSE(y.Logged({"Level1-50", "level_try", std::to_string(level)}));
  JiCheManager* before = &y.m();
  y.TakeSecondChance();
  ASSERT_TRUE(JiCheManager::Instance());
  EXPECT_NE(&y.m(), before) << "the level is made afresh";
  EXPECT_FALSE(y.global().IsSecondChance) << "read and cleared";
  EXPECT_TRUE(y.Logged({"Ads", "Ads_VideoPlaySuccess", "Ads_SecondChance"}));
  EXPECT_EQ(y.m().qiuCheIndex, 0) << "loading resumes with the bus that failed";
  EXPECT_EQ(y.m().YardCount(), kept);
  EXPECT_EQ(Dots(y), "ooo");
  ASSERT_TRUE(y.WaitForBus(1.5)) << "the game starts at once";
  EXPECT_EQ(y.bus().Count(), 0);
  EXPECT_EQ(y.h.engine().Get<engine::PhysicsWorld>().gravity(), JiCheManager::kGravity)
      << "the level made afresh keeps its own gravity";
  for (auto& wall : y.m().qiangs) EXPECT_TRUE(wall->activeSelf());

  ASSERT_TRUE(y.LoadUntil(48));
  ASSERT_TRUE(y.WaitForBus(3));
  y.Hold();
  ASSERT_TRUE(y.h.WaitUntilShown("Canvas/Final/Completed", 10));
  y.Lift();
  EXPECT_EQ(y.StoredLevel(), level + 1);
  EXPECT_TRUE(y.Logged({"Level1-50", "level_complete", std::to_string(level)}));
}

// Loses by leaving too many behind instead of by bursting: two loads of about 10 from 64 leave
// around 44 with no bus to come.
TEST(BusLoading, TheLastBusLeavingWithPrisonersLeftOffersASecondChanceFromThatBus) {
  const int level = LevelOf("Level_5_1");
  Yard y(level);
  y.StartPlaying();
  ASSERT_TRUE(y.WaitForBus());
  ASSERT_TRUE(y.LoadUntil(10));
  ASSERT_TRUE(y.WaitForBus(3));
  ASSERT_TRUE(y.LoadUntil(10));
  // The yard is read only after the 0.6 s wait, because anyone not inside at the count goes back
  // to it. Read sooner, the number might not match the one recorded for the retry.
  const int left = [&] {
    y.h.Advance(0.6);  // the count at the door
    return y.m().YardCount();
  }();
  EXPECT_GT(left, 30);
  ASSERT_TRUE(y.h.WaitUntilShown("Canvas/Final/BtnAdRetry", 3)) << "an unfinished last bus offers the second chance";
  EXPECT_TRUE(y.h.Find("Canvas/Final/Failed"));
  // Index 1 is the last bus itself, so the retry repeats it and keeps the first bus's checkpoint.
  EXPECT_EQ(y.global().JiCheData.index, 1);
  EXPECT_EQ(y.global().JiCheData.people, left);
  EXPECT_EQ(y.StoredLevel(), level);

  y.TakeSecondChance();
  EXPECT_EQ(y.m().qiuCheIndex, 1) << "the last bus comes again";
  EXPECT_EQ(y.m().YardCount(), left);
  EXPECT_EQ(Dots(y), "xo");
  ASSERT_TRUE(y.WaitForBus(1.5));
  y.Hold();
  // About 44 are waiting, fewer than the 56 that burst a bus, so the finger can stay down until
  // the yard is empty.
  ASSERT_TRUE(y.h.WaitUntilShown("Canvas/Final/Completed", 8)) << left << " fit in the last bus";
  y.Lift();
  EXPECT_EQ(y.StoredLevel(), level + 1);
}

// The counterpart of the retry: the same kind of loss, but the record must go back to bus 0 and
// the full crowd of 64 instead of resuming at bus 1.
TEST(BusLoading, DecliningTheSecondChanceStartsTheLevelAfresh) {
  const int level = LevelOf("Level_5_1");
  Yard y(level);
  y.StartPlaying();
  ASSERT_TRUE(y.WaitForBus());
  ASSERT_TRUE(y.LoadUntil(20));
  ASSERT_TRUE(y.WaitForBus(3));
  ASSERT_TRUE(y.LoadUntil(5));
  JiCheManager* lost = &y.m();
  ASSERT_TRUE(y.Tap("Canvas/Final/BtnNoThanks"));
  // Both conditions are needed: Instance() may be null while the level is replaced, and until then
  // it still returns the lost manager.
  ASSERT_TRUE(y.h.RunUntil([&] { return JiCheManager::Instance() && JiCheManager::Instance() != lost; }, 5));
  ASSERT_TRUE(y.h.WaitUntilShown("Canvas/Main/BtnPlay"));
  y.h.Step(2);
  EXPECT_FALSE(y.Logged({"Level1-50", "level_try", std::to_string(level)})) << "a loss with a second chance logs no try";
  EXPECT_EQ(y.m().YardCount(), 64) << "the whole crowd again";
  EXPECT_EQ(y.m().qiuCheIndex, 0);
  EXPECT_EQ(y.global().JiCheData.index, 0);
  EXPECT_EQ(y.global().JiCheData.people, 64);
}

// Membership is settled by position when the door shuts, not by who touched the boarding point.
// The test moves one passenger out and one waiting prisoner in between the lift and the count.
TEST(BusLoading, OnlyThoseReallyInsideWhenTheDoorShutsAreCounted) {
  Yard y(LevelOf("Level_5_1"));
  y.StartPlaying();
  ASSERT_TRUE(y.WaitForBus());
  y.Hold();
  // Waiting for passengers first makes sure FanRens.front() exists when it is taken below.
  ASSERT_TRUE(y.h.RunUntil([&] { return y.bus().Count() >= 12; }, 6));
  y.Lift();
  QiuChe& bus = y.bus();
  const float doorZ = bus.door->transform().position().z;
  // One passenger is thrown back out before the count; one of the yard slips in by a window.
  engine::SceneObject* out = bus.FanRens.front().get();
  engine::SceneObject* in = y.m().YardPrisoners().back();
  // Inside means a z beyond the door's, as the last check of the test shows, so 8 units less puts
  // this one clearly outside.
  out->transform().SetPosition({-2, 0, doorZ - 8});
  in->transform().SetPosition(bus.transform().position() + engine::Vec3(-4.5f, 0, 0.4f));
  // The bus having moved past its stop position tells that the count is over; the lists are not
  // read before then.
  ASSERT_TRUE(y.h.RunUntil([&] { return bus.transform().localPosition().x > JiCheManager::kStopX + 0.01f; }, 1));
  EXPECT_TRUE(bus.Holds(*in)) << "counted in without touching the boarding point";
  EXPECT_FALSE(bus.Holds(*out));
  EXPECT_EQ(out->transform().parent(), &y.m().player->transform()) << "back in the yard";
  for (auto& p : bus.FanRens) EXPECT_GT(p->transform().position().z, doorZ) << p->name() << " counted from outside";
}

// The key object still exists when it is not due: the level keeps it inactive instead of removing
// it, so the pointer is checked as well as the flag.
TEST(BusLoading, NoKeyWhileThreeAreHeld) {
  Yard y(LevelOf("Level_5_2"), 3);
  ASSERT_TRUE(y.m().key);
  EXPECT_FALSE(y.m().isShowKey);
  EXPECT_FALSE(y.m().key->activeSelf());
}

TEST(BusLoading, TheKeyShowsWhenDueAndIsTakenWhenItsCarrierBoards) {
  const int level = LevelOf("Level_5_2");
  Yard y(level);
  ASSERT_TRUE(y.m().isShowKey);
  // Taken before play and kept, so that each bus is asked about the same prisoner even after the
  // manager has dealt with the key.
  engine::SceneObject* carrier = y.m().keyPlayer.get();
  ASSERT_TRUE(carrier);
  EXPECT_EQ(y.m().key->transform().parent(), &carrier->transform());
  EXPECT_TRUE(y.m().key->activeInHierarchy());
  EXPECT_NEAR(y.m().key->transform().localPosition().y, JiCheManager::kKeyPosition.y, 1e-4);
  y.StartPlaying();
  // Bus after bus, each well short of bursting, until the carrier has boarded.
  bool boarded = false;
  // Three tries match the level's three buses. The loop stops early once the carrier is aboard.
  for (int i = 0; i < 3 && !boarded; ++i) {
    ASSERT_TRUE(y.WaitForBus(3));
    EXPECT_TRUE(y.m().key->activeInHierarchy()) << "still on its carrier";
    y.Hold();
    // The result is ignored on purpose: the wait ends on either condition or by time, and the next
    // line finds out which. The cap of 45 keeps the bus well under the burst at 56.
    y.h.RunUntil([&] { return y.bus().Holds(*carrier) || y.bus().Count() >= 45; }, 8);
    boarded = y.bus().Holds(*carrier);
    y.Lift();
  }
  ASSERT_TRUE(boarded);
  EXPECT_FALSE(y.m().key->activeSelf());
  EXPECT_FALSE(y.m().isShowKey);
  EXPECT_EQ(y.h.prefs().GetInt("KeyCount"), 1);
  EXPECT_EQ(y.h.prefs().GetInt("LAST_GET_KEY_LEVEL"), level);
}

// Checks both sides of each threshold: 43 and 44, 48 and 49, 53 and 54. BannerFor is asked
// directly, so no bus has to be loaded, and 60 can be tried although a bus bursts at 56.
TEST(BusLoading, BannersByPassengers) {
  Yard y(LevelOf("Level_5_1"));
  y.StartPlaying();
  UIJiChe& page = y.page();
  const std::pair<int, engine::Image*> cases[] = {
      {0, nullptr},        {43, nullptr},          {44, page.good.get()},    {48, page.good.get()},
      {49, page.amazing.get()}, {53, page.amazing.get()}, {54, page.perfect.get()}, {60, page.perfect.get()},
  };
  for (auto [count, banner] : cases) EXPECT_EQ(page.BannerFor(count), banner) << count;
}

TEST(BusLoading, BrakesHornAndBannerSoundAtTheirMoments) {
  Yard y(LevelOf("Level_5_1"));
  y.StartPlaying();
  // Silence at 0.3 s and the sound within the next 0.2 s place the brakes between 0.3 and 0.5 s,
  // around the expected 0.4 s.
  y.h.Advance(0.3);
  EXPECT_FALSE(y.Playing("18_SaChe"));
  ASSERT_TRUE(y.h.RunUntil([&] { return y.Playing("18_SaChe"); }, 0.2)) << "the brakes 0.4 s after play";
  ASSERT_TRUE(y.WaitForBus());
  ASSERT_TRUE(y.LoadUntil(46));
  const int loaded = y.bus().Count();
  // The sound and the banner must agree either way, so the check also holds should the load end up
  // below 44.
  EXPECT_EQ(y.Playing("complete"), y.page().BannerFor(loaded) != nullptr) << loaded << " aboard";
  EXPECT_FALSE(y.Playing("9_LaBa"));
  ASSERT_TRUE(y.h.RunUntil([&] { return y.Playing("9_LaBa"); }, 0.25)) << "the horn 0.2 s after the lift";
  y.h.Advance(0.6);
  ASSERT_TRUE(y.h.RunUntil([&] { return y.Playing("18_SaChe"); }, 1)) << "the next bus brakes";
}

TEST(BusLoading, TheLevelsGravityGoesWithIt) {
  // A bus level followed by another kind.
  const auto rows = LevelRows();
  int level = 0;
  // Stops one row short of the end, because each row is compared with the one after it. The first
  // match ends the search.
  for (int i = 0; i + 1 < rows.size && !level; ++i)
    if (rows[i].type == 5 && rows[i + 1].type != 5) level = rows[i].id;
  if (!level) GTEST_SKIP() << "no bus level is followed by another kind";
  Yard y(level);
  // The physics world belongs to the engine and not to the level, so this reference can still be
  // read after the manager is gone.
  auto& world = y.h.engine().Get<engine::PhysicsWorld>();
  ASSERT_EQ(world.gravity(), JiCheManager::kGravity);
  y.global().ForceNextLevel();
  ASSERT_TRUE(y.h.RunUntil([] { return !JiCheManager::Instance(); }, 1));
  EXPECT_EQ(world.gravity(), engine::Vec3(0, -9.81f, 0)) << "the next kind falls as the world does";
}

// Overwrites the stored count to reach small crowds without playing down to them. A record of 2 is
// raised to kFewestLeft, while kFewestLeft + 3 is above the floor and comes back unchanged.
TEST(BusLoading, TheSecondChanceNeverLeavesFewerThanFourWaiting) {
  Yard y(LevelOf("Level_5_1"));
  y.StartPlaying();
  ASSERT_TRUE(y.WaitForBus());
  ASSERT_TRUE(y.LoadUntil(10));
  ASSERT_TRUE(y.WaitForBus(3));
  ASSERT_TRUE(y.LoadUntil(10));
  ASSERT_TRUE(y.h.WaitUntilShown("Canvas/Final/BtnAdRetry", 3));
  const struct {
    int kept, waiting;
  } cases[] = {{2, JiCheManager::kFewestLeft}, {JiCheManager::kFewestLeft + 3, JiCheManager::kFewestLeft + 3}};
  for (auto c : cases) {
    y.global().JiCheData.people = c.kept;  // as a failure with this few waiting records it
    y.TakeSecondChance();
    EXPECT_EQ(y.m().YardCount(), c.waiting) << c.kept << " kept";
    EXPECT_EQ(y.m().qiuCheIndex, 1);
    // Lose again at once: the last bus leaves empty.
    ASSERT_TRUE(y.WaitForBus(2));
    // Lifting straight after pressing sends the bus off empty. Each pass must end with the retry
    // button on show, because the next one begins by taking the second chance.
    y.Hold();
    y.Lift();
    ASSERT_TRUE(y.h.WaitUntilShown("Canvas/Final/BtnAdRetry", 3));
  }
}
