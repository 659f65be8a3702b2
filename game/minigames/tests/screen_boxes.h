#pragma once
// Where things are drawn on the screen, in pixels (y up): a widget's rectangle, and the box round
// an actor's drawn meshes as a camera sees them. For tests that check what covers what.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/bounds.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderable.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/testing/harness.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace lockup::testing {

// The two phone shapes every screen is checked at.
struct Shape {
  int width, height;
};
inline constexpr Shape kShapes[] = {{720, 1280}, {1080, 2340}};

// A screen rectangle for a failure message: "[x,y wxh]".
inline std::string Where(const engine::Rect& r) {
  return "[" + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) + "x" +
         std::to_string(int(r.height)) + "]";
}

// The phone's shape, as a window resized to it.
inline void SetScreen(engine::testing::Harness& h, int width, int height) {
  auto& screen = h.engine().Get<engine::Screen>();
  screen.width = width;
  screen.height = height;
  h.Step(1);
}

// The widget's rectangle; empty when it is missing, hidden or faded out.
inline std::optional<engine::Rect> ScreenRectOf(engine::testing::Harness& h, std::string_view path) {
  engine::SceneObject* o = h.Find(path);
  auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return std::nullopt;
  if (auto* g = o->GetComponent<engine::Graphic>(); g && g->color.a < 0.05f) return std::nullopt;
  if (auto* ui = h.engine().Find<engine::UiSystem>()) ui->LayoutAll();
  engine::Canvas* canvas = o->GetComponentInParent<engine::Canvas>();
  const engine::Camera* camera = canvas ? canvas->rootCanvas()->camera() : nullptr;
  engine::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (const engine::Vec3& c : rect->GetWorldCorners()) {
    const engine::Vec2 p = engine::RectTransformUtility::WorldToScreenPoint(camera, c);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return engine::Rect::MinMax(lo, hi);
}

// The box round the meshes drawn of the actor and its children (lines, trails and particles left
// out); empty when none is drawn.
inline std::optional<engine::Rect> ScreenBoxOf(const engine::Camera& cam, engine::SceneObject& actor) {
  if (!actor.activeInHierarchy()) return std::nullopt;
  engine::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  bool any = false;
  for (engine::Component* c : actor.GetComponentsInChildren<engine::Component>()) {
    engine::Renderable* r = dynamic_cast<engine::MeshRenderer*>(c);
    if (!r) r = dynamic_cast<engine::SkinnedMeshRenderer*>(c);
    engine::Bounds b;
    if (!r || !c->enabled() || !r->GetWorldBounds(b)) continue;
    for (int i = 0; i < 8; ++i) {
      const engine::Vec3 corner{i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y,
                                i & 4 ? b.max().z : b.min().z};
      const engine::Vec3 p = cam.WorldToScreenPoint(corner);
      if (p.z <= 0) return std::nullopt;  // passing the camera: out of view
      lo = glm::min(lo, engine::Vec2(p));
      hi = glm::max(hi, engine::Vec2(p));
      any = true;
    }
  }
  if (!any) return std::nullopt;
  return engine::Rect::MinMax(lo, hi);
}

}  // namespace lockup::testing
