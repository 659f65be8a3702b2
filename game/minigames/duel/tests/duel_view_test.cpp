// What the player sees of a duel, in pixels: the attackers and their objects clear of the top
// hint and the screen's panels, the "NICE!" banner clear of the falling attacker, a loss seen
// as a fall under its banner, the defender's object in his fist, and which objects count as watched.
#include <glm/geometric.hpp>

#include "duel_fixture.h"
#include "engine/render/camera.h"
#include "engine/render/renderable.h"
#include "game/minigames/duel/actors.h"
#include "game/minigames/tests/screen_boxes.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

const engine::Camera& Cam(Duel& f) { return *f.m().cam; }

// The panels that may show over the duel.
const char* const kPanels[] = {"Canvas/TopHint", "Canvas/DuoZiDan/Hint", "Canvas/DuoZiDan/Hint2",
                               "Canvas/DuoZiDan/Dodge0", "Canvas/DuoZiDan/Dodge1", "Canvas/DuoZiDan/Dodge2",
                               "Canvas/DuoZiDan/Nice"};

// Every attacker of the wave and the object in its hand or on its way, against every panel shown.
int ExpectAttackersClear(Duel& f) {
  int checks = 0;
  for (auto& a : f.m().curAttackers) {
    if (!a) continue;
    std::vector<engine::SceneObject*> actors{&a->object()};
    if (a->weapon && !a->weapon->IsComplete()) actors.push_back(&a->weapon->object());  // until it flew past
    for (engine::SceneObject* actor : actors) {
      auto box = ScreenBoxOf(Cam(f), *actor);
      if (!box) continue;
      for (const char* panel : kPanels)
        if (auto r = ScreenRectOf(f.h, panel)) {
          ++checks;
          EXPECT_FALSE(box->Overlaps(*r)) << actor->name() << " " << Where(*box) << " under " << panel << " " << Where(*r);
        }
    }
  }
  return checks;
}

}  // namespace

// From the start, while the top hint shows, through a wave dodged and thrown back and the next
// wave's arrival, nothing covers an attacker or its object.
TEST(DuelView, TheAttackersAndTheirObjectsAreNeverCovered) {
  for (const DuelLevel& l : DuelLevels())
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE("level " + std::to_string(l.id) + " at " + std::to_string(shape.width) + "x" +
                   std::to_string(shape.height));
      Duel f(l.id);
      SetScreen(f.h, shape.width, shape.height);
      f.StartPlaying();
      std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(3);
      int checks = 0, frame = 0;
      bool sawTopHint = false;
      f.h.RunUntil(
          [&] {
            bot->Update(f.h.engine());
            if (frame++ % 4 == 0) {
              sawTopHint = sawTopHint || f.h.Find("Canvas/TopHint");
              checks += ExpectAttackersClear(f);
            }
            return f.m().roundCount >= 1 && f.m().curAttackers[0].get() != f.m().attackers[0].get() &&
                   f.m().AllComplete();
          },
          30);
      EXPECT_TRUE(sawTopHint);
      EXPECT_GT(checks, 50);
      if (::testing::Test::HasFailure()) return;
    }
}

// A wave won: the banner stands clear of the attacker as he falls.
TEST(DuelView, TheNiceBannerStandsClearOfTheFallingAttacker) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
    Duel f(LevelOf(1));
    SetScreen(f.h, shape.width, shape.height);
    f.StartPlaying();
    Attacker& first = f.attacker();
    f.DodgeWave();
    f.ThrowBack();
    ASSERT_TRUE(f.h.RunUntil([&] { return first.isDead; }, 3));
    int checks = 0;
    f.h.RunUntil(
        [&] {
          auto nice = ScreenRectOf(f.h, "Canvas/DuoZiDan/Nice");
          auto box = ScreenBoxOf(Cam(f), first.object());
          if (nice && box) {
            ++checks;
            EXPECT_FALSE(box->Overlaps(*nice)) << "the falling attacker " << Where(*box) << " under " << Where(*nice);
          }
          return false;
        },
        1);
    EXPECT_GT(checks, 20) << "the banner showed while he fell";
  }
}

// A hit: the defender is seen lying on the floor, on the screen and clear of the "OUCH!" banner,
// before the result screen.
TEST(DuelView, ALossShowsTheDefenderDownOnTheScreen) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
    Duel f(LevelOf(1));
    SetScreen(f.h, shape.width, shape.height);
    f.StartPlaying();
    ASSERT_TRUE(f.h.RunUntil([&] { return f.defender().IsDead(); }, 8));
    f.h.Advance(1.2);
    ASSERT_FALSE(f.h.Find("Canvas/Final"));
    auto ouch = ScreenRectOf(f.h, "Canvas/DuoZiDan/Unluck");
    ASSERT_TRUE(ouch);
    const engine::Vec3 head = Cam(f).WorldToScreenPoint(f.defender().head()->transform().position());
    EXPECT_GT(head.y, 0) << "his head is on the screen";
    EXPECT_LT(head.y, ouch->yMin()) << "below the banner";
    auto body = ScreenBoxOf(Cam(f), f.defender().object());
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->Overlaps(*ouch)) << Where(*body) << " under " << Where(*ouch);
    EXPECT_GT(body->yMin(), 0) << "all of him in view";
    for (auto& a : f.m().curAttackers) {
      auto box = ScreenBoxOf(Cam(f), a->object());
      ASSERT_TRUE(box);
      EXPECT_FALSE(box->Overlaps(*ouch)) << "the thrower " << Where(*box);
    }
  }
}

// In the dodging stance the defender's object is held in his fist: his hand is inside it.
TEST(DuelView, TheDefendersObjectSitsInHisFist) {
  for (const DuelLevel& l : DuelLevels()) {
    Duel f(l.id);
    f.StartPlaying();
    f.h.Advance(0.5);
    Defender& d = f.defender();
    SCOPED_TRACE(std::string(WeaponName(d.weaponType)));
    ASSERT_TRUE(d.weapon && d.hand && d.hand->transform().parent());
    const engine::Vec3 fist = d.hand->transform().parent()->position();  // the hand bone the prop bone hangs on
    engine::Bounds held;
    bool drawn = false;
    for (engine::Component* c : d.weapon->object().GetComponentsInChildren<engine::Component>()) {
      auto* r = dynamic_cast<engine::Renderable*>(c);
      engine::Bounds b;
      if (r && r->GetWorldBounds(b)) {
        if (!drawn) held = b;
        held.Encapsulate(b.min());
        held.Encapsulate(b.max());
        drawn = true;
      }
    }
    ASSERT_TRUE(drawn);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(fist[axis], held.min()[axis] - 0.02f) << "axis " << axis;
      EXPECT_LE(fist[axis], held.max()[axis] + 0.02f) << "axis " << axis;
    }
  }
}

// The actors the duel tells the screen checks: an attacker's object counts while it flies at the
// defender, and no longer once it has flown past him towards the camera.
TEST(DuelView, AnObjectCountsAsAnActorUntilItHasFlownPastTheDefender) {
  Duel f(DuelLevels().front().id);
  f.StartPlaying();
  std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(3);
  Weapon* w = nullptr;
  auto listed = [&] {
    for (const ActorOnScreen& a : DuelActors(f.h.engine()))
      if (a.name == w->object().name()) return true;
    return false;
  };
  const engine::Transform& cam = f.m().cam->transform();
  auto depth = [&](const engine::SceneObject& o) {
    return glm::dot(o.transform().position() - cam.position(), cam.forward());
  };
  bool inFlightListed = false, pastListed = true;
  f.h.RunUntil(
      [&] {
        bot->Update(f.h.engine());
        if (!w)
          for (auto& a : f.m().curAttackers)
            if (a && a->weapon && a->weapon->isAttack) w = a->weapon.get();
        if (!w) return false;
        if (depth(w->object()) > depth(f.defender().object()) + 1) inFlightListed = inFlightListed || listed();
        if (depth(w->object()) < depth(f.defender().object()) - 0.5f) {
          pastListed = listed();
          return true;
        }
        return false;
      },
      15);
  ASSERT_TRUE(w) << "an object was thrown";
  EXPECT_TRUE(inFlightListed) << "on its way it is watched";
  EXPECT_FALSE(pastListed) << "past the defender it is not";
}
