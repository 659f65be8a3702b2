// Physics components and materials from content files.

#include "engine/content/resources.h"
#include "engine/core/scene.h"
#include "fixtures.h"

using namespace engine;
using namespace engine::testing;

TEST(PhysicsContent, TemplatePlacesBodiesAndCollidersWithTheirFields) {
  ScratchDir dir;
  // Child positions are relative to the crate at (0, 3, 0), which puts the sensor at (0, 3, 2) and
  // the handle at (3, 3, 0) in the world. The ray checks further down rely on these places.
  dir.Write("Props/Crate.template.json", R"({
    "name": "Crate", "layer": 5, "position": [0, 3, 0],
    "components": [
      {"type": "Rigidbody", "mass": 3, "drag": 0.5, "angularDrag": 0.1, "useGravity": false,
       "continuousCollision": true, "constraints": {"freezePositionX": true, "freezeRotationY": true}},
      {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0],
       "material": {"friction": 0.2, "bounciness": 0.5, "bounceCombine": "Maximum"}}
    ],
    "children": [
      {"name": "Sensor", "position": [0, 0, 2],
       "components": [{"type": "SphereCollider", "radius": 0.75, "isTrigger": true}]},
      {"name": "Handle", "position": [3, 0, 0],
       "components": [{"type": "CapsuleCollider", "radius": 0.2, "height": 1.5, "direction": 2}]},
      {"name": "Ramp", "position": [0, -10, 0],
       "components": [{"type": "MeshCollider", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "indices": [0, 2, 1]}]}
    ]
  })");
  PhysicsEngine pe(dir.path());
  auto tpl = pe.engine.Get<Resources>().Load<Template>("Props/Crate");
  ASSERT_TRUE(tpl);
  EXPECT_TRUE(CheckTemplate(pe.engine, *tpl).empty()) << ::testing::PrintToString(CheckTemplate(pe.engine, *tpl));
  SceneObject* crate = Instantiate(pe.scene(), *tpl);
  ASSERT_NE(crate, nullptr);
  auto* rb = crate->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass, 3);
  EXPECT_EQ(rb->drag, 0.5f);
  EXPECT_EQ(rb->angularDrag, 0.1f);
  EXPECT_FALSE(rb->useGravity);
  EXPECT_TRUE(rb->continuousCollision);
  EXPECT_TRUE(rb->constraints.freezePositionX);
  EXPECT_TRUE(rb->constraints.freezeRotationY);
  EXPECT_FALSE(rb->constraints.freezePositionY);
  auto* box = crate->GetComponent<BoxCollider>();
  EXPECT_EQ(box->size, Vec3(1, 2, 1));
  EXPECT_EQ(box->material.bounciness, 0.5f);
  EXPECT_EQ(box->material.bounceCombine, PhysicMaterialCombine::Maximum);
  auto* sensor = crate->FindChild("Sensor")->GetComponent<SphereCollider>();
  EXPECT_TRUE(sensor->isTrigger);
  auto* handle = crate->FindChild("Handle")->GetComponent<CapsuleCollider>();
  EXPECT_EQ(handle->direction, 2);
  EXPECT_EQ(crate->FindChild("Ramp")->GetComponent<MeshCollider>()->indices, (std::vector<int>{0, 2, 1}));

  // And they act as set up: one body made of the box and the capsule, carrying the sensor.
  EXPECT_EQ(box->attachedRigidbody(), rb);
  EXPECT_EQ(handle->attachedRigidbody(), rb);
  EXPECT_EQ(sensor->attachedRigidbody(), rb);
  // The box is centred at y = 3 + 1 = 4 and is 2 high, so its top is at 5. No step has been run
  // since the crate was made, so the query itself has to see the new colliders.
  auto top = pe.world().Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 100, LayerBit(5), QueryTriggers::Ignore);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->collider, box);
  EXPECT_NEAR(top->point.y, 5, 1e-3f);
  // The sensor's top is at 3 + 0.75 = 3.75. Triggers have to be asked for here, and the mask takes
  // all layers because the child names none of its own.
  auto sensed = pe.world().Raycast(Vec3(0, 10, 2), Vec3(0, -1, 0), 100, kAllLayers, QueryTriggers::Collide);
  ASSERT_TRUE(sensed);
  EXPECT_EQ(sensed->collider, sensor);
  EXPECT_NEAR(sensed->point.y, 3.75f, 1e-3f);
  // Direction 2 lays the capsule along z. Its height includes the round ends, so the tip is at 1.5
  // / 2 = 0.75.
  auto capsuleEnd = pe.world().Raycast(Vec3(3, 3, 10), Vec3(0, 0, -1));
  ASSERT_TRUE(capsuleEnd);
  EXPECT_NEAR(capsuleEnd->point.z, 0.75f, 1e-3f);
}

TEST(PhysicsContent, BadFieldValuesAreReportedByTheCheck) {
  ScratchDir dir;
  dir.Write("Bad.template.json", R"({"name": "Bad", "components": [
    {"type": "BoxCollider", "size": "big"},
    {"type": "Rigidbody", "constraints": {"freezeSideways": true}}]})");
  PhysicsEngine pe(dir.path());
  // The template is expected to load in spite of its bad values, which come out only when it is
  // checked against the component types.
  auto errors = CheckTemplate(pe.engine, *pe.engine.Get<Resources>().Load<Template>("Bad"));
  // Looks for a piece of text in all the messages, which leaves their wording and order free. Both
  // fields are asked for below, so the check may not stop at its first error.
  auto mentions = [&](std::string_view what) {
    for (auto& e : errors)
      if (e.find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(mentions("size")) << ::testing::PrintToString(errors);
  EXPECT_TRUE(mentions("freezeSideways")) << ::testing::PrintToString(errors);
}

TEST(PhysicsContent, SharedMaterialComesFromItsFileAndBadFilesSayWhy) {
  ScratchDir dir;
  dir.Write("Physics/Bouncy.physicmaterial.json", R"({"friction": 0.1, "bounciness": 0.8, "bounceCombine": "Maximum"})");
  // Two separate errors in one file, an out-of-range value and an unknown field. Both must be
  // logged by a single load.
  dir.Write("Physics/Broken.physicmaterial.json", R"({"bounciness": 2, "grip": 1})");
  // Cut off after the colon, so that the JSON parser fails before any field is looked at.
  dir.Write("Physics/Garbled.physicmaterial.json", R"({"friction": )");
  dir.Write("Ball.template.json", R"({"name": "Ball", "components": [
    {"type": "SphereCollider", "sharedMaterial": "Physics/Bouncy", "material": {"bounciness": 0.1}}]})");
  dir.Write("Dud.template.json", R"({"name": "Dud", "components": [
    {"type": "SphereCollider", "sharedMaterial": "Physics/Broken"}]})");
  PhysicsEngine pe(dir.path());
  Resources& resources = pe.engine.Get<Resources>();
  // Has to exist before the broken materials are loaded, as it collects only what is logged during
  // its lifetime.
  LogLines logs;
  SceneObject* ball = Instantiate(pe.scene(), *resources.Load<Template>("Ball"));
  auto* sphere = ball->GetComponent<SphereCollider>();
  // The shared file's 0.8 wins over the 0.1 written inline on the collider.
  EXPECT_EQ(sphere->activeMaterial().bounciness, 0.8f);
  EXPECT_EQ(sphere->activeMaterial().bounceCombine, PhysicMaterialCombine::Maximum);
  // Comparing pointers shows that loading the same path again hands out the same material, not an
  // equal copy.
  EXPECT_EQ(sphere->sharedMaterial.get(), resources.Load<PhysicMaterial>("Physics/Bouncy").get());

  EXPECT_EQ(resources.Load<PhysicMaterial>("Physics/Broken"), nullptr);
  EXPECT_TRUE(logs.Contains("Broken.physicmaterial.json"));
  EXPECT_TRUE(logs.Contains("bounciness must be within 0..1"));
  EXPECT_TRUE(logs.Contains("unknown field \"grip\""));
  EXPECT_EQ(resources.Load<PhysicMaterial>("Physics/Garbled"), nullptr);
  EXPECT_TRUE(logs.Contains("Garbled.physicmaterial.json: not valid JSON"));
  auto errors = CheckTemplate(pe.engine, *resources.Load<Template>("Dud"));
  // Exactly one error, so the failed material is neither passed over nor reported twice.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Physics/Broken"), std::string::npos) << errors[0];
}

TEST(PhysicsContent, MaterialsCombineAsTheStricterModeSays) {
  using C = PhysicMaterialCombine;
  // The four cases rank the modes as Average, Minimum, Multiply, Maximum, with the later one
  // deciding. The results are (0.2 + 0.6) / 2 = 0.4, the smaller 0.2, 0.2 × 0.6 = 0.12 and the
  // larger 0.6.
  EXPECT_FLOAT_EQ(CombineMaterial(0.2f, C::Average, 0.6f, C::Average), 0.4f);
  EXPECT_FLOAT_EQ(CombineMaterial(0.2f, C::Average, 0.6f, C::Minimum), 0.2f);
  EXPECT_FLOAT_EQ(CombineMaterial(0.2f, C::Multiply, 0.6f, C::Minimum), 0.12f);
  EXPECT_FLOAT_EQ(CombineMaterial(0.2f, C::Maximum, 0.6f, C::Multiply), 0.6f);
}

TEST(PhysicsContent, CopyOfALiveBodyIsABodyOfItsOwn) {
  PhysicsEngine pe;
  SphereCollider& ball = pe.Ball("Ball", Vec3(0, 10, 0));
  ball.radius = 0.3f;
  // Gets the source body simulated and falling before it is copied, so the copy is taken from a
  // live body and not from a fresh setup.
  pe.Steps(5);
  SceneObject* copy = Instantiate(pe.scene(), ball.object());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(pe.world().bodyCount(), 2u);
  EXPECT_EQ(copy->GetComponent<SphereCollider>()->radius, 0.3f);
  // The copied collider must belong to the copied body; a link carried over from the source would
  // still point at the first ball.
  EXPECT_EQ(copy->GetComponent<SphereCollider>()->attachedRigidbody(), copy->GetComponent<Rigidbody>());
  Vec3 at = copy->transform().position();
  pe.Steps(5);
  // Falling further shows that the copy is really simulated and not merely counted.
  EXPECT_LT(copy->transform().position().y, at.y);
}
