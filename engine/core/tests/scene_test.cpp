/*
 * Builds small object trees in a fresh Engine per test and checks what the scene, its objects and
 * their transforms report. The transform tests compare world values with hand-computed ones,
 * before and after a parent moves or changes. The object tests cover activity, component look-ups
 * and destruction, which completes only when a frame is run. CreateObject returns references, so
 * the destruction tests hold Ref handles to see an object go without touching freed memory.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"

using namespace engine;

namespace {
// Compares axis by axis with an absolute tolerance, since world values come out of matrix and
// quaternion products and are rarely exact.
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct Marker : Component {
  LOCKUP_COMPONENT(Marker)
 public:
  int value = 0;
};
// A second type, so a look-up by type has something it must not return and destroying a Marker
// leaves a component behind.
struct Other : Component {
  LOCKUP_COMPONENT(Other)
};
}  // namespace

TEST(Transform, WorldPlacementComposesParents) {
  Engine e;
  auto& parent = e.scene().CreateObject("parent");
  auto& child = e.scene().CreateObject("child", &parent.transform());
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetRotation(math::Euler({0, 90, 0}));
  parent.transform().SetLocalScale({2, 2, 2});
  child.transform().SetLocalPosition({0, 0, 1});
  // The local (0,0,1) is scaled to (0,0,2), turned by the 90 degree yaw to (2,0,0), then moved by
  // (10,0,0).
  ExpectVec(child.transform().position(), {12, 0, 0});
  ExpectVec(child.transform().forward(), {1, 0, 0});
  ExpectVec(child.transform().lossyScale(), {2, 2, 2});
  // The same steps undone in reverse: subtract 10, turn back, halve.
  ExpectVec(parent.transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});

  // Moving the parent moves the cached child.
  parent.transform().SetPosition({0, 5, 0});
  // Rotation and scale still give the offset (2,0,0). The earlier reads filled the child's cache,
  // so a stale matrix would show here as x = 12.
  ExpectVec(child.transform().position(), {2, 5, 0});
}

TEST(Transform, ReparentingKeepsOrResetsWorldPlacement) {
  Engine e;
  auto& a = e.scene().CreateObject("a");
  auto& b = e.scene().CreateObject("b");
  a.transform().SetPosition({1, 2, 3});
  a.transform().SetEulerAngles({0, 45, 0});
  b.transform().SetPosition({-4, 0, 0});
  b.transform().SetLocalScale({2, 1, 1});

  // World placement is kept, so b's local rotation has to become the inverse of a's 45 degree yaw;
  // the world angle checked below then stays zero.
  b.transform().SetParent(&a.transform(), true);
  ExpectVec(b.transform().position(), {-4, 0, 0});
  ExpectVec(b.transform().lossyScale(), {2, 1, 1});
  EXPECT_LT(math::Angle(b.transform().rotation(), math::Identity()), 1e-3f);

  auto& c = e.scene().CreateObject("c");
  c.transform().SetLocalPosition({0, 1, 0});
  // Local values are kept instead. A yaw leaves (0,1,0) as it is, so the world position is (1,2,3)
  // plus (0,1,0).
  c.transform().SetParent(&a.transform(), false);
  ExpectVec(c.transform().localPosition(), {0, 1, 0});
  ExpectVec(c.transform().position(), {1, 3, 3});

  // A parent can't become its own descendant's child.
  a.transform().SetParent(&c.transform());
  // The refused call changes nothing and reports nothing; a stays a root.
  EXPECT_EQ(a.transform().parent(), nullptr);
}

TEST(Transform, FindByNameAndPath) {
  Engine e;
  auto& root = e.scene().CreateObject("Canvas");
  auto& main = e.scene().CreateObject("Main", &root.transform());
  auto& play = e.scene().CreateObject("Play", &main.transform());
  EXPECT_EQ(root.FindChild("Main"), &main);
  EXPECT_EQ(root.FindChild("Main/Play"), &play);
  EXPECT_EQ(root.FindChild("Play"), nullptr);  // not a direct child
  EXPECT_EQ(root.FindChild("Main/Nope"), nullptr);
  EXPECT_EQ(play.transform().Path(), "Canvas/Main/Play");
  // Unlike FindChild, the scene search finds a bare name at any depth, and takes a full path from
  // the root as well.
  EXPECT_EQ(e.scene().Find("Play"), &play);
  EXPECT_EQ(e.scene().Find("Canvas/Main/Play"), &play);
  // Play's own flag stays on; it drops out of the scene search because its parent is off.
  // FindChild ignores activity.
  main.SetActive(false);
  EXPECT_EQ(e.scene().Find("Play"), nullptr);  // scene search sees active objects only
  EXPECT_EQ(root.FindChild("Main/Play"), &play);
}

TEST(Transform, SiblingOrder) {
  Engine e;
  auto& p = e.scene().CreateObject("p");
  auto& a = e.scene().CreateObject("a", &p.transform());
  auto& b = e.scene().CreateObject("b", &p.transform());
  auto& c = e.scene().CreateObject("c", &p.transform());
  // The order goes from a, b, c to c, a, b here, and to c, b, a after the SetAsLastSibling call.
  c.transform().SetAsFirstSibling();
  EXPECT_EQ(p.transform().GetChild(0), &c.transform());
  EXPECT_EQ(a.transform().GetSiblingIndex(), 1);
  a.transform().SetAsLastSibling();
  EXPECT_EQ(b.transform().GetSiblingIndex(), 1);
  EXPECT_EQ(a.transform().GetSiblingIndex(), 2);
}

TEST(SceneObject, ActivityIsOwnFlagAndParents) {
  Engine e;
  auto& p = e.scene().CreateObject("p");
  auto& c = e.scene().CreateObject("c", &p.transform());
  p.SetActive(false);
  // Switching the parent off leaves the child's own flag alone, which is why the child comes back
  // with the parent below.
  EXPECT_TRUE(c.activeSelf());
  EXPECT_FALSE(c.activeInHierarchy());
  p.SetActive(true);
  EXPECT_TRUE(c.activeInHierarchy());
}

TEST(SceneObject, ComponentLookups) {
  Engine e;
  auto& root = e.scene().CreateObject("root");
  auto& mid = e.scene().CreateObject("mid", &root.transform());
  auto& leaf = e.scene().CreateObject("leaf", &mid.transform());
  auto* m1 = mid.AddComponent<Marker>();
  auto* m2 = leaf.AddComponent<Marker>();
  leaf.AddComponent<Other>();

  EXPECT_EQ(root.GetComponent<Marker>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Marker>(), m1);
  EXPECT_EQ(root.GetComponentsInChildren<Marker>().size(), 2u);
  // The upward search starts at the object itself, so leaf's own Marker wins over the one on mid.
  EXPECT_EQ(leaf.GetComponentInParent<Marker>(), m2);
  EXPECT_EQ(leaf.GetComponentInParent<Other>(), leaf.GetComponent<Other>());
  EXPECT_EQ(leaf.GetComponent("Other"), leaf.GetComponent<Other>());

  // Hides both Markers from the default search, since leaf sits under mid. Passing true includes
  // inactive objects.
  mid.SetActive(false);
  EXPECT_EQ(root.GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Marker>(true), m1);
  EXPECT_EQ(e.scene().FindObjectsOfType<Marker>(true).size(), 2u);
}

TEST(SceneObject, DestructionIsDeferredAndHandlesEmpty) {
  Engine e;
  auto& p = e.scene().CreateObject("p");
  auto& c = e.scene().CreateObject("c", &p.transform());
  Ref<SceneObject> parentRef(&p), childRef(&c);
  Ref<Marker> marker(c.AddComponent<Marker>());

  e.scene().Destroy(&p);
  EXPECT_TRUE(parentRef);  // still there until the end of the frame
  EXPECT_TRUE(p.destroying());
  // Running a frame carries out the pending destruction. The child and its component go with the
  // parent, and the handles turn null by themselves.
  e.Frame(1.0 / 60);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(marker);
  EXPECT_EQ(marker.get(), nullptr);
  EXPECT_EQ(e.scene().objectCount(), 0u);
  e.scene().Destroy(parentRef.get());  // destroying nothing is harmless
}

TEST(SceneObject, DestroyingOneComponentKeepsTheObject) {
  Engine e;
  auto& o = e.scene().CreateObject("o");
  Ref<Marker> m(o.AddComponent<Marker>());
  o.AddComponent<Other>();
  e.scene().Destroy(m.get());
  EXPECT_EQ(o.GetComponent<Marker>(), nullptr);  // already hidden from look-ups
  e.Frame(1.0 / 60);
  EXPECT_FALSE(m);
  // The one left is Other.
  EXPECT_EQ(o.components().size(), 1u);
}

TEST(Scene, FindByTag) {
  Engine e;
  auto& a = e.scene().CreateObject("a");
  auto& b = e.scene().CreateObject("b", &a.transform());
  b.SetTag("Player");
  // The tagged object is a child, so the search isn't limited to roots.
  EXPECT_EQ(e.scene().FindWithTag("Player"), &b);
  EXPECT_EQ(e.scene().FindWithTag("Enemy"), nullptr);
}
