/*
 * Feeds made-up finger input to the engine and finds where to aim it. The queue functions only
 * push events onto Input, so nothing reacts until a frame reads them. The point functions lay out
 * the canvases, take a point in the widget's local space and carry it through world space to the
 * screen, giving coordinates that the queue functions accept as they are.
 */
#include "engine/ui/pointer_queue.h"

#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

void QueuePress(Engine& engine, Vec2 screen, int id) { engine.Get<Input>().Push({PointerPhase::Down, id, screen}); }
void QueueMove(Engine& engine, Vec2 screen, int id) { engine.Get<Input>().Push({PointerPhase::Move, id, screen}); }
void QueueRelease(Engine& engine, Vec2 screen, int id) { engine.Get<Input>().Push({PointerPhase::Up, id, screen}); }

void QueueTap(Engine& engine, Vec2 screen, int id) {
  QueuePress(engine, screen, id);
  QueueRelease(engine, screen, id);
}

namespace {
Vec2 ScreenPointOf(Engine& engine, const RectTransform& rect, Vec2 offset) {
  // Layout comes first because rect() holds the result of the last pass, which may be stale.
  if (UiSystem* ui = engine.Find<UiSystem>()) ui->LayoutAll();
  Canvas* canvas = rect.object().GetComponentInParent<Canvas>();
  // Without a canvas the camera is null, which the conversion treats as an overlay canvas.
  const Camera* camera = canvas ? canvas->rootCanvas()->camera() : nullptr;
  // For a rectangle 200 wide, an offset of 0.5 lands 50 right of the centre.
  Vec2 c = rect.rect().center() + offset * rect.rect().size() * 0.5f;
  Vec3 world = rect.transform().TransformPoint({c.x, c.y, 0});
  return RectTransformUtility::WorldToScreenPoint(camera, world);
}
}  // namespace

std::optional<Vec2> ScreenCenterOf(Engine& engine, const RectTransform& rect) { return ScreenPointOf(engine, rect, {0, 0}); }

std::optional<Vec2> ScreenPointOf(Engine& engine, std::string_view path, Vec2 offset) {
  SceneObject* o = engine.scene().Find(path);
  RectTransform* rt = o ? o->GetComponent<RectTransform>() : nullptr;
  if (!rt) return std::nullopt;
  return ScreenPointOf(engine, *rt, offset);
}

std::optional<Vec2> ScreenCenterOf(Engine& engine, std::string_view path) {
  SceneObject* o = engine.scene().Find(path);
  RectTransform* rt = o ? o->GetComponent<RectTransform>() : nullptr;
  if (!rt) return std::nullopt;
  return ScreenCenterOf(engine, *rt);
}

std::optional<Vec2> TapPointOf(Engine& engine, std::string_view path) {
  auto p = ScreenCenterOf(engine, path);
  SceneObject* widget = engine.scene().Find(path);
  UiSystem* ui = engine.Find<UiSystem>();
  if (!p || !ui || !widget) return std::nullopt;
  // The first hit is the topmost one.
  auto hits = ui->Raycast(*p);
  if (hits.empty() || !hits.front().object) return std::nullopt;
  // Climbs from the hit object to the root, so a hit on a label inside a button counts as the
  // button.
  for (Transform* t = &hits.front().object->transform(); t; t = t->parent())
    if (&t->object() == widget) return p;
  return std::nullopt;
}

}  // namespace engine
