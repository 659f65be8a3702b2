// Ray casts, sphere casts and overlaps: where they hit, what they skip, and where colliders are.

#include "engine/core/scene.h"
#include "fixtures.h"

using namespace engine;
using namespace engine::testing;

namespace {

// Tolerance bounds the error on each axis separately, not the length of the difference. The checks
// are non-fatal, so one call can report up to three wrong axes, with what naming the case.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance, const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A closed unit cube as triangles.
void CubeMesh(std::vector<Vec3>& vertices, std::vector<int>& indices) {
  // The bits of i pick the corner: bit 0 sets the sign of x, bit 1 of y, bit 2 of z. Corner 5 is
  // binary 101, so it lies at (0.5, -0.5, 0.5). The faces below count corners from 0, so vertices
  // has to be empty on entry.
  for (int i = 0; i < 8; ++i)
    vertices.push_back(Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
  // The corners run round each face so that the cross product of its edges points out of the cube.
  // For {0, 2, 3, 1} the edges from corner 0 are (0, 1, 0) and (1, 1, 0), which give (0, 0, -1).
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  // Splits the quad along its first-to-third diagonal and keeps the winding: {0, 2, 3, 1} becomes
  // 0, 2, 3 and 0, 3, 1.
  for (auto& f : faces) indices.insert(indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
}

}  // namespace

TEST(PhysicsQueries, RayHitsABoxWithPointNormalAndDistance) {
  struct Case {
    const char* name;
    Vec3 origin, direction;
    float maxDistance;
    bool hits;
    Vec3 point, normal;
    float distance;
  };
  // The box spans -1 to 1 on x and z and 0 to 2 on y. From x = -5 its face is 4 away, so a limit
  // of 3.9 falls short, and a ray at y = 2.1 clears the top. The direction of length 2 still has
  // to report 6, a distance in world units and not in multiples of the direction.
  const Case cases[] = {
      {"from the left", Vec3(-5, 1, 0), Vec3(1, 0, 0), 100, true, Vec3(-1, 1, 0), Vec3(-1, 0, 0), 4},
      {"from above", Vec3(0.3f, 10, -0.4f), Vec3(0, -1, 0), 100, true, Vec3(0.3f, 2, -0.4f), Vec3(0, 1, 0), 8},
      {"direction not normalised", Vec3(0.5f, 1, 7), Vec3(0, 0, -2), 100, true, Vec3(0.5f, 1, 1), Vec3(0, 0, 1), 6},
      {"endless ray", Vec3(-5, 1, 0), Vec3(1, 0, 0), PhysicsWorld::kInfinity, true, Vec3(-1, 1, 0), Vec3(-1, 0, 0), 4},
      {"too short", Vec3(-5, 1, 0), Vec3(1, 0, 0), 3.9f, false, {}, {}, 0},
      {"passing by", Vec3(-5, 2.1f, 0), Vec3(1, 0, 0), 100, false, {}, {}, 0},
  };
  PhysicsEngine pe;
  BoxCollider& box = pe.Box("Box", Vec3(0, 1, 0), Vec3(2));
  for (const Case& c : cases) {
    auto hit = pe.world().Raycast(c.origin, c.direction, c.maxDistance);
    // A wrong hit or miss stops the test here, so the dereferences below run just for rays that
    // really hit. Expected misses carry empty values that are not compared.
    ASSERT_EQ(hit.has_value(), c.hits) << c.name;
    if (!hit) continue;
    EXPECT_EQ(hit->collider, &box) << c.name;
    EXPECT_EQ(&hit->transform(), &box.transform()) << c.name;
    ExpectNear(hit->point, c.point, 1e-3f, c.name);
    ExpectNear(hit->normal, c.normal, 1e-3f, c.name);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.name;
  }
}

// The plank is 4 long on x, so its end is at x = -2, 3 away from the ray's start. A quarter turn
// about y swaps the x and z extents: the side is then at x = -0.5, 4.5 away, and the end faces the
// z ray. No step runs in between, so the query itself has to pick up the turn.
TEST(PhysicsQueries, RayFollowsTheBoxesRotation) {
  PhysicsEngine pe;
  BoxCollider& box = pe.Box("Plank", Vec3(0), Vec3(4, 1, 1));
  EXPECT_NEAR(pe.world().Raycast(Vec3(-5, 0, 0), Vec3(1, 0, 0))->distance, 3, 1e-3f);
  box.transform().SetEulerAngles(Vec3(0, 90, 0));
  EXPECT_NEAR(pe.world().Raycast(Vec3(-5, 0, 0), Vec3(1, 0, 0))->distance, 4.5f, 1e-3f);
  EXPECT_NEAR(pe.world().Raycast(Vec3(0, 0, -5), Vec3(0, 0, 1))->distance, 3, 1e-3f);
}

TEST(PhysicsQueries, RayMissesWhatItsLayerMaskLeavesOutAndHitsTheNextThing) {
  PhysicsEngine pe;
  BoxCollider& near = pe.Box("Near", Vec3(0, 0, 2));
  near.object().SetLayer(3);
  BoxCollider& far = pe.Box("Far", Vec3(0, 0, 5));
  far.object().SetLayer(4);
  auto all = pe.world().Raycast(Vec3(0), Vec3(0, 0, 1));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->collider, &near);
  // With layer 3 masked out the ray must go on through Near and stop at Far's front face, at 5 -
  // 0.5 = 4.5.
  auto skipping = pe.world().Raycast(Vec3(0), Vec3(0, 0, 1), 100, kAllLayers & ~LayerBit(3));
  ASSERT_TRUE(skipping);
  EXPECT_EQ(skipping->collider, &far);
  EXPECT_NEAR(skipping->distance, 4.5f, 1e-3f);
  EXPECT_FALSE(pe.world().Raycast(Vec3(0), Vec3(0, 0, 1), 100, LayerBit(0) | LayerBit(5)));
}

// The boxes are created as C, A, B, so the expected order can come from distance but not from
// creation.
TEST(PhysicsQueries, RaycastAllListsEachColliderOnceNearestFirst) {
  PhysicsEngine pe;
  BoxCollider& c = pe.Box("C", Vec3(0, 0, 6));
  BoxCollider& a = pe.Box("A", Vec3(0, 0, 2));
  BoxCollider& b = pe.Box("B", Vec3(0, 0, 4));
  SceneObject& wall = pe.Object("MeshWall", Vec3(0, 0, 8));
  auto* mesh = wall.AddComponent<MeshCollider>();
  std::vector<Vec3> v;
  std::vector<int> idx;
  CubeMesh(v, idx);
  mesh->SetMesh(v, idx);
  // The ray enters the cube mesh at 7.5 and would leave at 8.5, yet the mesh may appear just once,
  // with the nearer distance. The offset (0.1, 0.2) keeps the ray off the x = y diagonal that two
  // triangles share.
  auto hits = pe.world().RaycastAll(Vec3(0.1f, 0.2f, 0), Vec3(0, 0, 1));
  ASSERT_EQ(hits.size(), 4u);
  const Collider* order[] = {&a, &b, &c, mesh};
  const float distances[] = {1.5f, 3.5f, 5.5f, 7.5f};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(hits[i].collider, order[i]) << i;
    EXPECT_NEAR(hits[i].distance, distances[i], 1e-3f) << i;
  }
  EXPECT_EQ(pe.world().RaycastAll(Vec3(0), Vec3(0, 0, 1), 3).size(), 1u);
}

// The trigger stands in front of the solid box, so the name of the first hit tells whether
// triggers counted. UseGlobal follows the world setting; the last two cases set the world to the
// opposite of what the mode asks, to show that the mode wins.
TEST(PhysicsQueries, TriggersAreHitAsAskedOrAsTheWorldSays) {
  struct Case {
    QueryTriggers mode;
    bool worldSetting;
    const char* expected;
  };
  const Case cases[] = {
      {QueryTriggers::UseGlobal, true, "Trigger"},
      {QueryTriggers::UseGlobal, false, "Solid"},
      {QueryTriggers::Ignore, true, "Solid"},
      {QueryTriggers::Collide, false, "Trigger"},
  };
  PhysicsEngine pe;
  EXPECT_TRUE(pe.world().queriesHitTriggers());
  pe.Box("Trigger", Vec3(0, 0, 2)).isTrigger = true;
  pe.Box("Solid", Vec3(0, 0, 5));
  for (const Case& c : cases) {
    pe.world().SetQueriesHitTriggers(c.worldSetting);
    auto hit = pe.world().Raycast(Vec3(0), Vec3(0, 0, 1), 100, kAllLayers, c.mode);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->name(), c.expected) << int(c.mode) << " " << c.worldSetting;
  }
}

TEST(PhysicsQueries, StaticColliderMovedByItsTransformIsHitAtItsNewPlace) {
  PhysicsEngine pe;
  SceneObject& door = pe.Object("Door", Vec3(0));
  SceneObject& panel = pe.Object("Panel", Vec3(0, 0, 5), &door.transform());
  auto* box = panel.AddComponent<BoxCollider>();
  pe.Steps(1);
  EXPECT_NEAR(pe.world().Raycast(Vec3(0), Vec3(0, 0, 1))->distance, 4.5f, 1e-3f);
  // Querying before the next step shows that a ray cast settles moved transforms itself and does
  // not wait for the simulation.
  panel.transform().SetPosition(Vec3(0, 0, 10));
  EXPECT_NEAR(pe.world().Raycast(Vec3(0), Vec3(0, 0, 1))->distance, 9.5f, 1e-3f) << "before any step";
  pe.Steps(1);
  EXPECT_NEAR(pe.world().Raycast(Vec3(0), Vec3(0, 0, 1))->distance, 9.5f, 1e-3f);
  // Moving the parent carries it.
  door.transform().SetEulerAngles(Vec3(0, 90, 0));
  pe.Steps(1);
  // A quarter turn of the door about y carries the panel from (0, 0, 10) to (10, 0, 0), so the old
  // ray finds nothing and one along x hits at 9.5.
  EXPECT_FALSE(pe.world().Raycast(Vec3(0), Vec3(0, 0, 1)));
  auto hit = pe.world().Raycast(Vec3(0), Vec3(1, 0, 0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, box);
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
}

// A sleeping body is not simulated, so without a wake-up the crate would hang in the air once the
// shelf is gone. The shelf's top drops from 0 to -2.5, which puts the centre of the crate at -2.
// That fall takes about 0.7 s, within the second allowed.
TEST(PhysicsQueries, MovedStaticColliderWakesWhatRestsOnIt) {
  PhysicsEngine pe;
  BoxCollider& shelf = pe.Box("Shelf", Vec3(0, -0.5f, 0), Vec3(4, 1, 4));
  Rigidbody* crate = pe.Box("Crate", Vec3(0, 0.5f, 0), Vec3(1), true).object().GetComponent<Rigidbody>();
  pe.Seconds(4);
  ASSERT_TRUE(crate->isSleeping());
  shelf.transform().SetPosition(Vec3(0, -3, 0));
  pe.Seconds(1);
  EXPECT_NEAR(crate->transform().position().y, -2, 0.05f);
}

TEST(PhysicsQueries, ObjectScaleAppliesToColliderSizes) {
  struct Case {
    const char* name;
    void (*make)(SceneObject&);
    Vec3 scale;
    float top;  // where a ray from above hits
  };
  // Scale applies to the centre offset as well as the size: in the scaled centre case the top is 1
  // * 2 + 0.5 * 2 = 3. A sphere cannot stretch, so its radius becomes 0.5 * 3 = 1.5. The lying
  // capsule shows its radius to a ray from above, not its length.
  const Case cases[] = {
      {"box", [](SceneObject& o) { o.AddComponent<BoxCollider>(); }, Vec3(1), 0.5f},
      {"scaled box", [](SceneObject& o) { o.AddComponent<BoxCollider>(); }, Vec3(2, 4, 2), 2},
      {"scaled centre", [](SceneObject& o) { o.AddComponent<BoxCollider>()->center = Vec3(0, 1, 0); }, Vec3(1, 2, 1), 3},
      {"sphere takes the largest scale", [](SceneObject& o) { o.AddComponent<SphereCollider>(); }, Vec3(1, 3, 1), 1.5f},
      {"upright capsule", [](SceneObject& o) { o.AddComponent<CapsuleCollider>(); }, Vec3(1, 2, 1), 2},
      {"lying capsule",
       [](SceneObject& o) {
         auto* c = o.AddComponent<CapsuleCollider>();
         c->direction = 0;
         c->height = 3;
       },
       Vec3(1), 0.5f},
  };
  for (const Case& c : cases) {
    // A new engine per case keeps the shapes, which all sit at the origin, from hiding one
    // another.
    PhysicsEngine pe;
    SceneObject& o = pe.Object(c.name, Vec3(0));
    o.transform().SetLocalScale(c.scale);
    c.make(o);
    auto hit = pe.world().Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0));
    ASSERT_TRUE(hit) << c.name;
    EXPECT_NEAR(hit->point.y, c.top, 1e-3f) << c.name;
  }
  PhysicsEngine pe;
  SceneObject& o = pe.Object("Capsule", Vec3(0));
  auto* capsule = o.AddComponent<CapsuleCollider>();
  capsule->direction = 0;
  capsule->height = 3;
  EXPECT_NEAR(pe.world().Raycast(Vec3(10, 0, 0), Vec3(-1, 0, 0))->point.x, 1.5f, 1e-3f);
  // The first ray has already used the capsule at its old scale, so this change must reach a shape
  // that is in place: the tip moves from 1.5 to 3.
  o.transform().SetLocalScale(Vec3(2, 1, 1));
  EXPECT_NEAR(pe.world().Raycast(Vec3(10, 0, 0), Vec3(-1, 0, 0))->point.x, 3, 1e-3f) << "rescaled at run time";
}

TEST(PhysicsQueries, SphereCastStopsWhereTheSphereTouches) {
  PhysicsEngine pe;
  BoxCollider& box = pe.Box("Box", Vec3(0, 0, 5));
  // Distance is how far the sphere's centre travels: the face is at 4.5 and the radius 0.5, so it
  // stops at 4. The point lies on the box's surface, not at the centre.
  auto hit = pe.world().SphereCast(Vec3(0), 0.5f, Vec3(0, 0, 1));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &box);
  EXPECT_NEAR(hit->distance, 4, 1e-2f);
  ExpectNear(hit->point, Vec3(0, 0, 4.5f), 1e-2f);
  ExpectNear(hit->normal, Vec3(0, 0, -1), 1e-2f);
  // Passing 1.2 to the side of the box's centre: a thin sphere misses, a fat one clips it.
  EXPECT_FALSE(pe.world().SphereCast(Vec3(1.2f, 0, 0), 0.5f, Vec3(0, 0, 1)));
  EXPECT_TRUE(pe.world().SphereCast(Vec3(1.2f, 0, 0), 0.8f, Vec3(0, 0, 1)));
}

TEST(PhysicsQueries, OverlapsFindTouchingCollidersByLayerAndKind) {
  PhysicsEngine pe;
  BoxCollider& a = pe.Box("A", Vec3(0));
  BoxCollider& b = pe.Box("B", Vec3(2, 0, 0));
  b.object().SetLayer(6);
  pe.Box("Far", Vec3(5, 0, 0));
  BoxCollider& t = pe.Box("T", Vec3(0, 0, 1.5f));
  t.isTrigger = true;
  SphereCollider& ball = pe.Ball("Ball", Vec3(-1.5f, 0, 0), 0.5f);
  ball.object().GetComponent<Rigidbody>()->useGravity = false;
  // The nearest parts of B, T and Ball are 1.5, 1 and 1 from the origin, within 1.6, while Far
  // starts at 4.5. Comparing vectors also checks the order, here the order of creation.
  EXPECT_EQ(pe.world().OverlapSphere(Vec3(0), 1.6f),
            (std::vector<Collider*>{&a, &b, &t, &ball}));
  EXPECT_EQ(pe.world().OverlapSphere(Vec3(0), 1.6f, kAllLayers & ~LayerBit(6), QueryTriggers::Ignore),
            (std::vector<Collider*>{&a, &ball}));
  EXPECT_EQ(pe.world().OverlapBox(Vec3(2, 0, 0), Vec3(0.6f), math::Euler(Vec3(0, 45, 0))),
            (std::vector<Collider*>{&b}));
  EXPECT_TRUE(pe.world().OverlapSphere(Vec3(0, 10, 0), 1).empty());
}

TEST(PhysicsQueries, MeshColliderIsSolidGround) {
  PhysicsEngine pe;
  SceneObject& ground = pe.Object("Ground", Vec3(0));
  // Both triangles are wound so that their cross product points up, matching the normal expected
  // below.
  ground.AddComponent<MeshCollider>()->SetMesh({Vec3(-10, 0, -10), Vec3(10, 0, -10), Vec3(10, 0, 10), Vec3(-10, 0, 10)},
                                               {0, 2, 1, 0, 3, 2});
  SphereCollider& ball = pe.Ball("Ball", Vec3(1, 3, 1));
  pe.Seconds(2);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
  auto hit = pe.world().Raycast(Vec3(-3, 5, 2), Vec3(0, -1, 0));
  ASSERT_TRUE(hit);
  ExpectNear(hit->point, Vec3(-3, 0, 2), 1e-3f);
  ExpectNear(hit->normal, Vec3(0, 1, 0), 1e-3f);
}

TEST(PhysicsQueries, BrokenMeshIsReportedAndLeftOut) {
  PhysicsEngine pe;
  LogLines logs;
  SceneObject& ground = pe.Object("Ground", Vec3(0));
  auto* mesh = ground.AddComponent<MeshCollider>();
  // Index 7 is out of range for three vertices. The log has to name both the object and the index,
  // and the mesh must stay out of the world.
  mesh->SetMesh({Vec3(-10, 0, -10), Vec3(10, 0, -10), Vec3(10, 0, 10)}, {0, 2, 7});
  pe.Steps(1);
  EXPECT_FALSE(pe.world().Raycast(Vec3(1, 5, 0), Vec3(0, -1, 0)));
  EXPECT_TRUE(logs.Contains("MeshCollider on 'Ground'"));
  EXPECT_TRUE(logs.Contains("index 7"));
  // The point (1, 0) on x and z lies inside this triangle, so the earlier miss was due to the bad
  // index. Setting valid data is enough to bring the mesh in, with no step before the ray.
  mesh->SetMesh({Vec3(-10, 0, -10), Vec3(10, 0, -10), Vec3(10, 0, 10)}, {0, 2, 1});
  EXPECT_TRUE(pe.world().Raycast(Vec3(1, 5, 0), Vec3(0, -1, 0))) << "fixed mesh comes in";
}

// A mesh below a rigidbody does not join it: the message gives the object's full path, and the
// collider reports no attached body even though its parent has one.
TEST(PhysicsQueries, MeshColliderUnderABodyStaysStatic) {
  PhysicsEngine pe;
  LogLines logs;
  SceneObject& cart = pe.Object("Cart", Vec3(0, 5, 0));
  cart.AddComponent<Rigidbody>();
  cart.AddComponent<SphereCollider>();
  SceneObject& deck = pe.Object("Deck", Vec3(3, 5, 0), &cart.transform());
  std::vector<Vec3> v;
  std::vector<int> idx;
  CubeMesh(v, idx);
  auto* mesh = deck.AddComponent<MeshCollider>();
  mesh->SetMesh(v, idx);
  pe.Steps(1);
  EXPECT_TRUE(logs.Contains("MeshCollider on 'Cart/Deck' stays static"));
  EXPECT_EQ(mesh->attachedRigidbody(), nullptr);
}
