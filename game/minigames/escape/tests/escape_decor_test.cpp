// The escape's decorations: the lamps' sway and flicker on their 10 s beat, and the guard's view
// cone on the floor.
#include "escape_fixture.h"

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/minigames/escape/light_ctrl.h"
#include "game/minigames/escape/light_effect.h"
#include "game/minigames/escape/yue_yu_view_cone.h"

using namespace lockup;
using namespace lockup::testing;

TEST(EscapeDecor, LampsSwayAndFlickerEveryTenSecondsFromFiveOn) {
  Escape e(EscapeLevel(1));
  std::vector<LightCtrl*> lamps = e.h.scene().FindObjectsOfType<LightCtrl>();
  std::vector<LightEffect*> flickers = e.h.scene().FindObjectsOfType<LightEffect>();
  ASSERT_FALSE(lamps.empty());
  ASSERT_EQ(flickers.size(), lamps.size());
  engine::Animator& sway = *lamps[0]->anim;
  engine::ParticleSystem& flicker = *flickers[0]->ps;
  EXPECT_TRUE(flicker.isPlaying()) << "played when made";
  const double made = e.now();
  struct Moment {
    double at;       // seconds after the level was made
    bool colour;     // the flicker's colour over lifetime
    bool restarted;  // the sway has just started again
  };
  for (const Moment& m : {Moment{4.9, false, false}, Moment{5.1, true, true}, Moment{5.9, false, false},
                          Moment{15.1, true, true}, Moment{15.9, false, false}}) {
    SCOPED_TRACE(m.at);
    e.h.Advance(made + m.at - e.now());
    EXPECT_EQ(flicker.colorOverLifetime.enabled, m.colour);
    const float t = sway.GetCurrentAnimatorStateInfo(0).normalizedTime;
    if (m.restarted) EXPECT_LT(t, 0.1f) << "the sway starts over";
    else EXPECT_GT(t, 0.3f);
  }
}

TEST(EscapeDecor, TheViewConeIsAFanOnTheFloorAheadOfTheGuard) {
  Escape e(EscapeLevel(1));
  engine::SceneObject& view = *e.guard().viewArea;
  YueYuViewCone* cone = view.GetComponent<YueYuViewCone>();
  ASSERT_TRUE(cone);
  const engine::Mesh* fan = view.GetComponent<engine::MeshFilter>()->ProvidedMesh();
  ASSERT_TRUE(fan);
  EXPECT_EQ(fan->triangleCount(), size_t(cone->segments));
  float reach = 0, widest = 0;
  for (const engine::Vec3& p : fan->positions) {
    const engine::Vec3 world = view.transform().TransformPoint(p);
    EXPECT_NEAR(world.y, view.transform().position().y, 1e-4f) << "flat on the floor";
    reach = std::max(reach, glm::dot(world - view.transform().position(), e.guard().transform().forward()));
    widest = std::max(widest, std::abs(glm::dot(world - view.transform().position(), e.guard().transform().right())));
  }
  EXPECT_NEAR(reach, cone->radius * e.guard().transform().lossyScale().z, 0.01f) << "ahead of him, as far as he sees";
  EXPECT_NEAR(widest, cone->radius * std::sin(glm::radians(cone->angle / 2)) * e.guard().transform().lossyScale().x, 0.01f);
  EXPECT_LT(view.transform().position().y, 0.1f);
}

TEST(EscapeDecor, TheViewConeTurnsToItsAlertColourWhileHeLooksBack) {
  Escape e(EscapeLevel(1));
  e.StartPlaying();
  engine::SceneObject& view = *e.guard().viewArea;
  YueYuViewCone& cone = *view.GetComponent<YueYuViewCone>();
  auto colour = [&] { return view.GetComponent<engine::MeshRenderer>()->material().GetColor("_Color"); };
  EXPECT_EQ(colour(), cone.color);
  ASSERT_TRUE(e.h.RunUntil([&] { return e.guard().IsTurnBack; }, 20));
  e.h.Advance(cone.fade + 0.05);
  EXPECT_EQ(colour(), cone.alertColor) << "alert while he looks";
  ASSERT_TRUE(e.h.RunUntil([&] { return !e.guard().IsTurnBack; }, 3));
  e.h.Advance(cone.fade + 0.05);
  EXPECT_EQ(colour(), cone.color);
}
