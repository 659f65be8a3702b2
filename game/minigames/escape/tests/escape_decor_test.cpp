// The escape's decorations: the lamps' sway and flicker on their 10 s beat, and the guard's view
// cone on the floor, stopped by the covers and walls.
#include "escape_fixture.h"

#include "engine/render/field_of_vision.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/minigames/escape/light_ctrl.h"
#include "game/minigames/escape/light_effect.h"
#include "game/minigames/escape/yue_yu_view_cone.h"

using namespace lockup;
using namespace lockup::testing;

// The layer of what stops the guard's view.
constexpr int kObstacles = 12;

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
    // Advance takes a duration, so the time already passed is subtracted: with made 2, a moment at
    // 5.1 and now 6.9, it steps 0.2 s. The moments must therefore be listed in rising order.
    e.h.Advance(made + m.at - e.now());
    EXPECT_EQ(flicker.colorOverLifetime.enabled, m.colour);
    const float t = sway.GetCurrentAnimatorStateInfo(0).normalizedTime;
    if (m.restarted) EXPECT_LT(t, 0.1f) << "the sway starts over";
    else EXPECT_GT(t, 0.3f);
  }
}

// Measures the generated mesh in world space and compares it with the fan's angle and radius, so a
// change to the cone's settings in the level must be matched here.
TEST(EscapeDecor, TheViewConeIsAFanOnTheFloorAheadOfTheGuard) {
  Escape e(EscapeLevel(1));
  engine::SceneObject& view = *e.guard().viewArea;
  YueYuViewCone* cone = view.GetComponent<YueYuViewCone>();
  ASSERT_TRUE(cone);
  engine::FieldOfVisionRenderer* fov = cone->fan();
  ASSERT_TRUE(fov);
  EXPECT_FLOAT_EQ(fov->angle(), 56);
  EXPECT_FLOAT_EQ(fov->radius(), 7);
  // The mask is a single bit, 1 << 12 = 4096, so no other layer may stop the cone.
  EXPECT_EQ(fov->cullingMask(), 1 << kObstacles);
  ASSERT_TRUE(fov->initialized());
  const engine::Mesh* fan = fov->mesh();
  ASSERT_TRUE(fan);
  EXPECT_EQ(fan->triangleCount(), size_t(engine::FanMesh::CellCount(fov->angle())));
  float reach = 0, widest = 0;
  for (const engine::Vec3& p : fan->positions) {
    const engine::Vec3 world = view.transform().TransformPoint(p);
    EXPECT_NEAR(world.y, view.transform().position().y, 1e-4f) << "flat on the floor";
    // Projecting each vertex's offset on the guard's forward and right axes gives its distance
    // ahead and to the side, whichever way he faces.
    reach = std::max(reach, glm::dot(world - view.transform().position(), e.guard().transform().forward()));
    widest = std::max(widest, std::abs(glm::dot(world - view.transform().position(), e.guard().transform().right())));
  }
  EXPECT_NEAR(reach, fov->radius() * e.guard().transform().lossyScale().z, 0.01f) << "ahead of him, as far as he sees";
  // The outer edge lies at half the angle: 7 * sin(28°) is about 3.29, times his sideways scale.
  EXPECT_NEAR(widest, fov->radius() * std::sin(glm::radians(fov->angle() / 2)) * e.guard().transform().lossyScale().x, 0.01f);
  EXPECT_LT(view.transform().position().y, 0.1f);
}

// Compares the layers of real level objects with the cone's mask, in two variants, so an object
// placed on the wrong layer shows up by name in the trace.
TEST(EscapeDecor, CoversAndWallsStopTheConeAndTheFloorAndPeopleDoNot) {
  for (int variant : {1, 2}) {
    SCOPED_TRACE(variant);
    Escape e(EscapeLevel(variant));
    const int mask = e.guard().viewArea->GetComponent<engine::FieldOfVisionRenderer>()->cullingMask();
    // The shift binds tighter than the &, so this picks the layer's own bit: with mask 4096, layer
    // 12 gives 1 and layer 0 gives 0.
    auto inMask = [&](const engine::SceneObject& o) { return (mask >> o.layer() & 1) != 0; };
    std::vector<engine::SceneObject*> blockers;
    for (engine::Transform* cover : e.h.scene().Find("Covers")->transform().children()) blockers.push_back(&cover->object());
    ASSERT_GE(blockers.size(), 2u);
    engine::SceneObject* stage = e.h.scene().Find("Stage");
    ASSERT_TRUE(stage);
    // A name that isn't found goes into the list as null and fails the ASSERT_TRUE in the loop
    // below.
    for (const char* wall : {"Walls", "EndWall", "Gate"}) blockers.push_back(stage->FindChild(wall));
    for (engine::SceneObject* o : blockers) {
      ASSERT_TRUE(o);
      SCOPED_TRACE(o->name());
      EXPECT_TRUE(inMask(*o));
      auto* renderer = o->GetComponent<engine::MeshRenderer>();
      ASSERT_TRUE(renderer);
      EXPECT_EQ(renderer->material().shader()->Tag("RenderType"), "Opaque") << "only opaque materials block the view";
    }
    EXPECT_FALSE(inMask(*stage->FindChild("Floor"))) << "the floor would hide the whole cone";
    EXPECT_FALSE(inMask(e.prisoner().object()));
    EXPECT_FALSE(inMask(e.guard().object()));
  }
}

// Follows one whole look-back: normal colour while he walks, alert colour during it, normal again
// afterwards.
TEST(EscapeDecor, TheViewConeTurnsToItsAlertColourWhileHeLooksBack) {
  Escape e(EscapeLevel(1));
  e.StartPlaying();
  engine::SceneObject& view = *e.guard().viewArea;
  YueYuViewCone& cone = *view.GetComponent<YueYuViewCone>();
  engine::FieldOfVisionRenderer& fov = *cone.fan();
  ASSERT_TRUE(fov.material());
  // Each reading also checks that the renderer's tint and its material agree, so a tint that never
  // reaches the material fails at every stage.
  auto colour = [&] {
    EXPECT_EQ(fov.material()->GetColor("_Color"), fov.tint()) << "the tint reaches the fan's material";
    return fov.tint();
  };
  EXPECT_EQ(colour(), cone.color);
  ASSERT_TRUE(e.h.RunUntil([&] { return e.guard().IsTurnBack; }, 20));
  // The colour blends over `fade` seconds; the extra 0.05 s lets the blend finish before the exact
  // comparison.
  e.h.Advance(cone.fade + 0.05);
  EXPECT_EQ(colour(), cone.alertColor) << "alert while he looks";
  ASSERT_TRUE(e.h.RunUntil([&] { return !e.guard().IsTurnBack; }, 3));
  e.h.Advance(cone.fade + 0.05);
  EXPECT_EQ(colour(), cone.color);
}
