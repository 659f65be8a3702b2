#pragma once
// The event system: turns the frame's pointer input into widget events. Each pointer (finger;
// the mouse is finger 0) is ray cast against the canvases (raycastTarget graphics, topmost
// first: higher sortingOrder, then later in the hierarchy), and when no widget is hit, into the
// 3D world through the main camera. The event goes to the hit object or its nearest parent that
// has a component implementing the handler interface:
//   down → OnPointerDown; up → OnPointerUp (to the object that took the down);
//   click → OnPointerClick when released over the same handler that took the down;
//   moving farther than dragThreshold pixels while down → OnBeginDrag, OnDrag each move,
//   OnEndDrag (and OnDrop on what is under the release);
//   OnPointerEnter / OnPointerExit as the object under a pointer changes (touches exit on release).
// It runs in Phase::Input, headless or not, after laying out the canvases.

#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/scheduler.h"
#include "engine/ui/ui_system.h"

namespace engine {

class Camera;

struct PointerEventData {
  int pointerId = 0;
  Vec2 position{0, 0};       // screen pixels, origin bottom left
  Vec2 delta{0, 0};          // since this pointer's previous event
  Vec2 pressPosition{0, 0};
  Ref<SceneObject> pointerEnter;     // what the pointer is over
  Ref<SceneObject> pointerPress;     // the handler that took the down (null once a drag took over)
  Ref<SceneObject> rawPointerPress;  // what was hit at the down
  Ref<SceneObject> pointerDrag;      // the drag handler
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  bool eligibleForClick = false;
  bool dragging = false;
  int clickCount = 0;        // presses in quick succession on one object
  double clickTime = 0;      // real time of the last click
  bool used = false;
  void Use() { used = true; }
};

// Interfaces a component implements to hear pointer events.
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
class DropHandler {
 public:
  virtual ~DropHandler() = default;
  virtual void OnDrop(PointerEventData& e) = 0;
};

class EventSystem : public Subsystem {
 public:
  explicit EventSystem(Engine& engine);
  ~EventSystem() override;
  void Shutdown() override;

  bool enabled = true;
  float dragThreshold = 10;  // pixels a pointer moves before a drag begins
  bool worldRaycasts = true; // fall back on the 3D world when no widget is hit
  int worldLayerMask = -1;   // layers the world ray may hit
  double multiClickTime = 0.3;

  // Finds what is under a screen point in the 3D world: the main camera's ray and the physics
  // world. Installed by the UI module when the physics module is present.
  using WorldRaycaster = std::function<bool(Camera& camera, const Ray& ray, int layerMask, RaycastResult& hit)>;
  void SetWorldRaycaster(WorldRaycaster fn) { worldRaycaster_ = std::move(fn); }

  // The frame's pointer events, routed (the Phase::Input step; tests may call it too).
  void Process();

  // Everything under the point, topmost first: widgets, then the nearest world hit.
  std::vector<RaycastResult> RaycastAll(Vec2 screen);
  RaycastResult Raycast(Vec2 screen);
  // Whether the pointer is over a widget as of its last event.
  bool IsPointerOverUI(int pointerId = 0) const;
  // The pointer's state; null when it has never been seen.
  const PointerEventData* pointer(int pointerId) const;

  // The object, or its nearest parent, with a live component implementing H; null when none.
  template <typename H>
  static SceneObject* FindHandler(SceneObject* object);
  // Calls fn on every live component of target implementing H; false when there is none.
  template <typename H>
  static bool Execute(SceneObject* target, PointerEventData& e, void (H::*fn)(PointerEventData&));
  // FindHandler, then Execute on it; the object that handled it, or null.
  template <typename H>
  static SceneObject* ExecuteHierarchy(SceneObject* object, PointerEventData& e, void (H::*fn)(PointerEventData&));

 private:
  struct Pointer {
    PointerEventData data;
    bool held = false;
    bool seen = false;
    Ref<SceneObject> lastPress;  // for counting quick repeated presses
  };
  Pointer& PointerFor(int id);
  void Down(Pointer& p);
  void Move(Pointer& p);
  void Up(Pointer& p);
  void ProcessDrag(Pointer& p);
  void EnterExit(Pointer& p, SceneObject* now);

  Engine* engine_;
  Subscription input_;
  std::vector<Pointer> pointers_;
  WorldRaycaster worldRaycaster_;
};

// ---- template definitions ----

namespace detail {
template <typename H>
std::vector<H*> LiveHandlers(SceneObject& o);
}

template <typename H>
SceneObject* EventSystem::FindHandler(SceneObject* object) {
  for (SceneObject* o = object; o; o = o->transform().parent() ? &o->transform().parent()->object() : nullptr)
    if (!detail::LiveHandlers<H>(*o).empty()) return o;
  return nullptr;
}

template <typename H>
bool EventSystem::Execute(SceneObject* target, PointerEventData& e, void (H::*fn)(PointerEventData&)) {
  if (!target) return false;
  // Collected first: a handler may add components to the object.
  auto handlers = detail::LiveHandlers<H>(*target);
  std::vector<Ref<Component>> alive;
  for (H* h : handlers) alive.emplace_back(dynamic_cast<Component*>(h));
  for (size_t i = 0; i < handlers.size(); ++i)
    if (alive[i] && alive[i]->isActiveAndEnabled()) (handlers[i]->*fn)(e);
  return !handlers.empty();
}

template <typename H>
SceneObject* EventSystem::ExecuteHierarchy(SceneObject* object, PointerEventData& e, void (H::*fn)(PointerEventData&)) {
  SceneObject* target = FindHandler<H>(object);
  if (target) Execute<H>(target, e, fn);
  return target;
}

template <typename H>
std::vector<H*> detail::LiveHandlers(SceneObject& o) {
  std::vector<H*> out;
  if (!o.activeInHierarchy()) return out;
  for (auto& c : o.components())
    if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled() && !c->destroying()) out.push_back(h);
  return out;
}

}  // namespace engine
