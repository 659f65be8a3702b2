/*
 * Checks a camera's conversions between screen, viewport and world, its picking rays, its pixel
 * area, its lookup, and the screen rectangle that meshes or a box cover. The tests build a
 * headless engine of a given size, place a camera in it and compare its answers with values worked
 * out by hand or with the inverse conversion. Screen points are in pixels from the bottom left,
 * with z as the distance ahead of the camera. Where no size is given the expected numbers rest on
 * a 720 x 1280 screen, so changing the fixture's default breaks them.
 */
#include <glm/geometric.hpp>

#include "engine/core/bounds.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "fixture.h"

namespace engine::testing {
namespace {

// Compares axis by axis with one tolerance; `what` names the case, since a failure inside the
// loops would otherwise not say which shape or projection it came from.
void ExpectNear(const Vec3& a, const Vec3& b, float eps, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

struct Shape {
  int width, height;
};
// Portrait and landscape, aspects 0.5625 and 1.778, so that swapping width and height somewhere
// shows up in at least one of them.
const Shape kShapes[] = {{720, 1280}, {1280, 720}};

// Off the origin and turned about two axes, so a conversion that skips the camera's position or
// rotation fails. Both view sizes are set whatever the projection; `ortho` picks the one that
// counts. The tests' expected values use the 50 degrees and the size 4, so change them together.
Camera& MakeCamera(RenderEngine& r, bool ortho) {
  SceneObject& o = r.Make("Cam", {1, 2, -10});
  o.transform().SetEulerAngles({15, 20, 0});
  auto* cam = o.AddComponent<Camera>();
  cam->orthographic = ortho;
  cam->fieldOfView = 50;
  cam->orthographicSize = 4;
  return *cam;
}

TEST(CameraProjection, ScreenAndWorldRoundTrip) {
  for (Shape s : kShapes)
    for (bool ortho : {false, true}) {
      RenderEngine r(s.width, s.height);
      Camera& cam = MakeCamera(r, ortho);
      std::string what = std::to_string(s.width) + "x" + std::to_string(s.height) + (ortho ? " ortho" : " persp");
      EXPECT_NEAR(cam.aspect(), float(s.width) / float(s.height), 1e-6f);
      for (Vec3 screen : {Vec3(0, 0, 5), Vec3(float(s.width), float(s.height), 20), Vec3(100, 600, 0.5f),
                          Vec3(float(s.width) / 2, float(s.height) / 2, 12)}) {
        Vec3 world = cam.ScreenToWorldPoint(screen);
        // The tolerance grows with depth because float error does: 0.002 up to a depth of 1, 0.04
        // at a depth of 20.
        ExpectNear(cam.WorldToScreenPoint(world), screen, 2e-3f * std::max(1.0f, screen.z), what);
        // z is the distance in front of the camera.
        EXPECT_NEAR(glm::dot(world - cam.transform().position(), cam.transform().forward()), screen.z, 1e-3f) << what;
      }
      // The other direction, world to viewport and back. These points are ahead of the camera, so
      // the perspective divide has a positive depth.
      for (Vec3 world : {Vec3(0, 0, 0), Vec3(3, -1, 4), Vec3(-2, 5, 30)}) {
        Vec3 v = cam.WorldToViewportPoint(world);
        ExpectNear(cam.ViewportToWorldPoint(v), world, 1e-3f, what);
      }
    }
}

TEST(CameraProjection, RightOfTheCameraIsRightOnScreenAndUpIsUp) {
  RenderEngine r;
  SceneObject& o = r.Make("Cam", {0, 0, -10});
  // The field of view stays at its default; the tan(30°) below is half of it, so the top edge
  // check also pins that default at 60 degrees.
  auto* cam = o.AddComponent<Camera>();
  Vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(centre.x, 360, 1e-3f);
  EXPECT_NEAR(centre.y, 640, 1e-3f);
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}).x, 360);
  EXPECT_GT(cam->WorldToScreenPoint({0, 1, 0}).y, 640);
  // Top edge of the view at distance 10 is tan(30°) * 10 above the axis.
  Vec3 top = cam->WorldToScreenPoint({0, std::tan(30 * math::kDeg2Rad) * 10, 0});
  EXPECT_NEAR(top.y, 1280, 0.05f);
  // A point behind the camera has a negative z.
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -20}).z, 0);
}

TEST(CameraRays, ThroughTheCentreAndCorners) {
  for (Shape s : kShapes) {
    RenderEngine r(s.width, s.height);
    Camera& cam = MakeCamera(r, false);
    const Transform& t = cam.transform();
    Ray centre = cam.ScreenPointToRay({s.width / 2.0f, s.height / 2.0f});
    ExpectNear(centre.direction, t.forward(), 1e-5f, "centre");
    // Rays start on the near plane and not at the camera's position, so distances along a ray are
    // counted from there.
    EXPECT_NEAR(glm::dot(centre.origin - t.position(), t.forward()), cam.nearClipPlane, 1e-4f);
    // Half the view's height and width at distance 1, from half of MakeCamera's 50 degrees: ty is
    // 0.466, and tx is 0.262 in portrait and 0.829 in landscape.
    const float ty = std::tan(25 * math::kDeg2Rad), tx = ty * cam.aspect();
    struct Corner {
      Vec2 screen;
      Vec2 sign;
    } corners[] = {{{0, 0}, {-1, -1}},
                   {{float(s.width), 0}, {1, -1}},
                   {{0, float(s.height)}, {-1, 1}},
                   {{float(s.width), float(s.height)}, {1, 1}}};
    for (auto& c : corners) {
      Ray ray = cam.ScreenPointToRay(c.screen);
      // The corner in camera space at depth 1, turned into the world by the camera's rotation.
      // Position plays no part in a direction.
      Vec3 expected = glm::normalize(t.rotation() * Vec3(c.sign.x * tx, c.sign.y * ty, 1));
      ExpectNear(ray.direction, expected, 1e-5f, "corner");
      EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
      // A point along the ray lands back on the same screen point.
      Vec3 back = cam.WorldToScreenPoint(ray.GetPoint(7));
      EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
      EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
    }
  }
}

TEST(CameraRays, OrthographicRaysAreParallelAndSpreadOverTheView) {
  for (Shape s : kShapes) {
    RenderEngine r(s.width, s.height);
    Camera& cam = MakeCamera(r, true);
    const Transform& t = cam.transform();
    Ray a = cam.ScreenPointToRay({0, 0});
    Ray b = cam.ScreenPointToRay({float(s.width), float(s.height)});
    ExpectNear(a.direction, t.forward(), 1e-5f, "a");
    ExpectNear(b.direction, t.forward(), 1e-5f, "b");
    // An orthographic size is half the view's height, so size 4 spans 8 units upwards and 8 times
    // the aspect across: 4.5 in portrait, 14.2 in landscape. Both origins lie at the same depth,
    // hence the zero z.
    Vec3 span = t.rotation() * Vec3(2 * 4 * cam.aspect(), 2 * 4, 0);
    ExpectNear(b.origin - a.origin, span, 1e-3f, "span");
  }
}

TEST(CameraViewport, RectLimitsThePixelArea) {
  RenderEngine r(800, 1000);
  auto* cam = r.Make("Cam").AddComponent<Camera>();
  // The right half and bottom half of 800 x 1000: x starts at 400, and the area is 400 x 500.
  cam->rect = {0.5f, 0, 0.5f, 0.5f};
  PixelRect p = cam->pixelRect();
  EXPECT_EQ(p.x, 400);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.width, 400);
  EXPECT_EQ(p.height, 500);
  EXPECT_NEAR(cam->aspect(), 0.8f, 1e-6f);
  Vec3 mid = cam->WorldToScreenPoint(cam->transform().position() + Vec3(0, 0, 5));
  // Screen points count from the whole screen's corner and not the rect's: 400 + 400 / 2 is 600
  // across, and 500 / 2 is 250 up.
  EXPECT_NEAR(mid.x, 600, 1e-3f);
  EXPECT_NEAR(mid.y, 250, 1e-3f);
}

TEST(CameraTarget, RenderTextureSetsThePixelSize) {
  RenderEngine r;
  auto* cam = r.Make("Cam").AddComponent<Camera>();
  // The texture's size replaces the window's: 256 / 128 gives an aspect of 2, where the window's
  // would be 0.5625.
  cam->SetTargetTexture(std::make_shared<RenderTexture>(256, 128));
  EXPECT_EQ(cam->pixelWidth(), 256);
  EXPECT_EQ(cam->pixelHeight(), 128);
  EXPECT_NEAR(cam->aspect(), 2, 1e-6f);
}

TEST(CameraLookup, MainByTagFindByNameAndDepthOrder) {
  RenderEngine r;
  SceneObject& a = r.Make("UICamera");
  SceneObject& b = r.Make("World");
  SceneObject& c = r.Make("Minimap");
  auto* ui = a.AddComponent<Camera>();
  auto* world = b.AddComponent<Camera>();
  auto* mini = c.AddComponent<Camera>();
  ui->depth = 10;
  world->depth = 0;
  mini->depth = -5;
  // Three enabled cameras are not enough; without the tag there is no main camera and the answer
  // is null.
  EXPECT_EQ(Camera::main(), nullptr);
  b.SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), world);
  EXPECT_EQ(Camera::Find("UICamera"), ui);
  EXPECT_EQ(Camera::Find("Nobody"), nullptr);
  // Ordered by rising depth, -5, 0, 10, which is the reverse of the order the cameras were added
  // in.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{mini, world, ui}));
  // A disabled camera is not main and not drawn automatically, but can still be found.
  world->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{mini, ui}));
  EXPECT_EQ(Camera::Find("World"), world);
  r.engine.scene().Destroy(&a);
  // Destruction takes effect in a frame, so one has to run before the lookup; `a` and `ui` must
  // not be used after it.
  r.Frame();
  EXPECT_EQ(Camera::Find("UICamera"), nullptr);
}

// What a group of meshes covers on the screen: the union of its drawn parts, clipped to the
// screen; hidden parts and parts behind the camera count for nothing.
TEST(CameraProjection, ScreenBoundsOfAGroupOfMeshes) {
  RenderEngine r;
  SceneObject& camObject = r.Make("Cam");
  auto* cam = camObject.AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 4;  // 160 pixels a unit on 720 x 1280
  SceneObject& group = r.Make("Group");
  // Boxes are children of the group because the bounds are gathered from the object's hierarchy.
  // An unscaled box is one unit wide, so the scale is also its size in units.
  auto box = [&](const char* name, Vec3 at, Vec3 scale) -> SceneObject& {
    SceneObject& o = r.Make(name, at, &group.transform());
    o.transform().SetLocalScale(scale);
    o.AddComponent<MeshFilter>()->shape = MeshShape::Box;
    o.AddComponent<MeshRenderer>();
    return o;
  };
  box("Wide", {1, 0, 5}, {2, 1, 1});
  PixelRect rect;
  ASSERT_TRUE(cam->ScreenBoundsOf(group, rect));
  // Wide spans x 0 to 2 and y -0.5 to 0.5. With the view's centre at pixel 360, 640 that is 360 to
  // 680 across and 560 to 720 up.
  EXPECT_NEAR(rect.x, 360, 0.5f);
  EXPECT_NEAR(rect.y, 560, 0.5f);
  EXPECT_NEAR(rect.width, 320, 0.5f);
  EXPECT_NEAR(rect.height, 160, 0.5f);

  SceneObject& high = box("High", {0, 3.5f, 5}, {1, 2, 1});  // 2.5..4.5 units: cut at the top edge
  ASSERT_TRUE(cam->ScreenBoundsOf(group, rect));
  // High's left side is at x -0.5, and 360 - 80 is 280.
  EXPECT_NEAR(rect.x, 280, 0.5f) << "the union reaches the second box's left side";
  EXPECT_NEAR(rect.y + rect.height, 1280, 0.5f) << "clipped to the screen";
  high.SetActive(false);
  ASSERT_TRUE(cam->ScreenBoundsOf(group, rect));
  EXPECT_NEAR(rect.height, 160, 0.5f) << "a hidden part covers nothing";

  // Outside the group, to be asked about alone. It starts at x 5.5, while half the view's width is
  // 360 / 160 = 2.25 units.
  SceneObject& off = r.Make("Off", {6, 0, 5});
  off.AddComponent<MeshFilter>()->shape = MeshShape::Box;
  off.AddComponent<MeshRenderer>();
  EXPECT_FALSE(cam->ScreenBoundsOf(off, rect)) << "beside the screen";
  off.transform().SetLocalPosition({0, 0, -5});
  EXPECT_FALSE(cam->ScreenBoundsOf(off, rect)) << "behind the camera";

  // A box in the world, as for a hand of a skinned model.
  ASSERT_TRUE(cam->ScreenBoundsOf(Bounds{{-1, 1, 5}, {0.5f, 0.25f, 1}}, rect));
  // Bounds hold a centre and half sizes: x runs from -1.5 to -0.5, pixels 120 to 280, and y from
  // 0.75 to 1.25, pixels 760 to 840.
  EXPECT_NEAR(rect.x, 120, 0.5f);
  EXPECT_NEAR(rect.y, 760, 0.5f);
  EXPECT_NEAR(rect.width, 160, 0.5f);
  EXPECT_NEAR(rect.height, 80, 0.5f);
  ASSERT_TRUE(cam->ScreenBoundsOf(Bounds{{2.25f, 0, 5}, {0.5f, 0.5f, 0.5f}}, rect));
  // The box runs from x 1.75 to 2.75, pixels 640 to 800, and loses its last 80.
  EXPECT_NEAR(rect.x + rect.width, 720, 0.5f) << "clipped to the screen";
  EXPECT_FALSE(cam->ScreenBoundsOf(Bounds{{0, 0, -5}, {0.5f, 0.5f, 0.5f}}, rect)) << "behind the camera";
}

}  // namespace
}  // namespace engine::testing

