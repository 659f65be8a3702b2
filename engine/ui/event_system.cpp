/*
 * Turns the frame's pointer events into handler calls, keeping one record per pointer id so that a
 * press, drag or click can span frames. Process lays out the canvases, ray casts each event and
 * passes the record to Down, Move or Up. Down chooses the objects that own the press and the drag,
 * Move feeds the drag, and Up delivers the release, click, drop and drag end before clearing them.
 * Enter and exit are settled first in Down and Move, but last in Up.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/input.h"
#include "engine/render/camera.h"

namespace engine {

EventSystem::EventSystem(Engine& engine) : engine_(&engine) {
  // After the host's messages, before any component updates.
  input_ = engine.scheduler().On(Phase::Input, [this] { Process(); }, 100);
}

EventSystem::~EventSystem() { input_.Dispose(); }

void EventSystem::Shutdown() {
  input_.Dispose();
  pointers_.clear();
}

EventSystem::Pointer& EventSystem::PointerFor(int id) {
  // Records stay until Shutdown, which lets click counts outlive a release. The returned reference
  // lasts only until another id is added, since the vector may then move its elements.
  for (auto& p : pointers_)
    if (p.data.pointerId == id) return p;
  pointers_.emplace_back();
  pointers_.back().data.pointerId = id;
  return pointers_.back();
}

const PointerEventData* EventSystem::pointer(int id) const {
  for (auto& p : pointers_)
    if (p.data.pointerId == id) return &p.data;
  return nullptr;
}

bool EventSystem::IsPointerOverUI(int id) const {
  const PointerEventData* p = pointer(id);
  return p && p->pointerCurrentRaycast && p->pointerCurrentRaycast.isUi;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screen) {
  std::vector<RaycastResult> hits;
  if (UiSystem* ui = engine_->Find<UiSystem>()) hits = ui->Raycast(screen);
  if (worldRaycasts && worldRaycaster_) {
    if (Camera* cam = Camera::main()) {
      RaycastResult hit;
      if (worldRaycaster_(*cam, cam->ScreenPointToRay(screen), worldLayerMask, hit) && hit.object) {
        hit.screenPosition = screen;
        hit.isUi = false;
        hits.push_back(hit);
      }
    }
  }
  return hits;
}

RaycastResult EventSystem::Raycast(Vec2 screen) {
  if (UiSystem* ui = engine_->Find<UiSystem>()) {
    auto hits = ui->Raycast(screen);
    // A widget hit ends the search here and spares the world ray.
    if (!hits.empty()) return hits.front();
  }
  auto all = RaycastAll(screen);
  return all.empty() ? RaycastResult{} : all.front();
}

void EventSystem::Process() {
  Input* input = engine_->Find<Input>();
  if (!enabled || !input || input->events().empty()) return;
  // Layout comes before the ray casts so they test current rectangles. A frame without pointer
  // events returns above and skips it.
  if (UiSystem* ui = engine_->Find<UiSystem>()) ui->LayoutAll();
  // A copy: handlers may queue input of their own (tests do), which waits for the next frame.
  std::vector<PointerEvent> events = input->events();
  for (const PointerEvent& e : events) {
    Pointer& p = PointerFor(e.id);
    PointerEventData& d = p.data;
    // The stored position means nothing before a pointer's first event, so that event reports no
    // movement.
    d.delta = p.seen ? e.position - d.position : Vec2(0, 0);
    d.position = e.position;
    p.seen = true;
    d.pointerCurrentRaycast = Raycast(e.position);
    switch (e.phase) {
      case PointerPhase::Down: Down(p); break;
      case PointerPhase::Move: Move(p); break;
      case PointerPhase::Up: Up(p); break;
    }
  }
}

void EventSystem::EnterExit(Pointer& p, SceneObject* now) {
  PointerEventData& d = p.data;
  SceneObject* before = d.pointerEnter.get();
  if (before == now) return;
  auto chain = [](SceneObject* o) {
    std::vector<SceneObject*> out;
    for (; o; o = o->transform().parent() ? &o->transform().parent()->object() : nullptr) out.push_back(o);
    return out;
  };
  std::vector<SceneObject*> oldChain = chain(before), newChain = chain(now);
  auto contains = [](const std::vector<SceneObject*>& v, SceneObject* o) { return std::find(v.begin(), v.end(), o) != v.end(); };
  // Objects left behind hear the exit (deepest first); the ones shared by both keep the pointer.
  std::vector<Ref<SceneObject>> exits, enters;
  for (SceneObject* o : oldChain)
    if (!contains(newChain, o)) exits.emplace_back(o);
  for (SceneObject* o : newChain)
    if (!contains(oldChain, o)) enters.emplace_back(o);
  // Updated before the calls, so handlers already see the new target. Moving from Panel/A to
  // Panel/B sends A an exit and B an enter, while Panel hears nothing.
  d.pointerEnter = now;
  for (auto& o : exits) Execute<PointerExitHandler>(o.get(), d, &PointerExitHandler::OnPointerExit);
  // Enters run from the outermost object inwards, the reverse of exits.
  std::reverse(enters.begin(), enters.end());
  for (auto& o : enters) Execute<PointerEnterHandler>(o.get(), d, &PointerEnterHandler::OnPointerEnter);
}

void EventSystem::Down(Pointer& p) {
  PointerEventData& d = p.data;
  if (p.held) Up(p);  // a lost release: finish that press first
  p.held = true;
  d.delta = {0, 0};
  d.pressPosition = d.position;
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  d.eligibleForClick = true;
  d.dragging = false;
  d.used = false;
  SceneObject* hit = d.pointerCurrentRaycast.object.get();
  EnterExit(p, hit);
  SceneObject* pressed = ExecuteHierarchy<PointerDownHandler>(hit, d, &PointerDownHandler::OnPointerDown);
  // Something that only clicks still owns the press.
  if (!pressed) pressed = FindHandler<PointerClickHandler>(hit);
  double now = engine_->clock().realTime();
  // Three presses on one object, each less than multiClickTime after the last, count 1, 2, 3.
  // lastPress is needed because Up clears pointerPress; a press that nothing handles counts as 1.
  if (pressed && pressed == p.lastPress.get() && now - d.clickTime < multiClickTime) ++d.clickCount;
  else d.clickCount = 1;
  d.clickTime = now;
  d.pointerPress = pressed;
  p.lastPress = pressed;
  d.rawPointerPress = hit;
  // The drag handler may be another object than the press owner, such as a list around a button.
  // It hears nothing until the pointer has moved far enough.
  d.pointerDrag = FindHandler<DragHandler>(hit);
}

void EventSystem::Move(Pointer& p) {
  EnterExit(p, p.data.pointerCurrentRaycast.object.get());
  if (p.held) ProcessDrag(p);
}

void EventSystem::ProcessDrag(Pointer& p) {
  PointerEventData& d = p.data;
  SceneObject* drag = d.pointerDrag.get();
  if (!drag) return;
  if (!d.dragging) {
    // The distance is measured from the press, not the last event: with a threshold of 10, an
    // offset of (6, 8) has length 10 and starts the drag.
    if (glm::length(d.position - d.pressPosition) < dragThreshold) return;
    Execute<BeginDragHandler>(drag, d, &BeginDragHandler::OnBeginDrag);
    d.dragging = true;
  }
  // A drag taken by another object ends the press: no click comes of it.
  if (d.pointerPress && d.pointerPress.get() != drag) {
    // When one object owns both press and drag, this is skipped and the release can still click
    // it.
    Execute<PointerUpHandler>(d.pointerPress.get(), d, &PointerUpHandler::OnPointerUp);
    d.eligibleForClick = false;
    d.pointerPress.reset();
    d.rawPointerPress.reset();
  }
  // Tested again because the handlers called above may have destroyed the object.
  if (d.pointerDrag) Execute<DragHandler>(d.pointerDrag.get(), d, &DragHandler::OnDrag);
}

void EventSystem::Up(Pointer& p) {
  PointerEventData& d = p.data;
  if (!p.held) return;
  // A release that also moved gets its drag step first, so a quick flick can begin a drag here and
  // lose its click.
  if (d.delta != Vec2(0, 0)) ProcessDrag(p);
  SceneObject* hit = d.pointerCurrentRaycast.object.get();
  if (d.pointerPress) Execute<PointerUpHandler>(d.pointerPress.get(), d, &PointerUpHandler::OnPointerUp);
  SceneObject* clickUnder = FindHandler<PointerClickHandler>(hit);
  // The click handler is searched from what lies under the release, so letting go over a button's
  // label still finds the button, while sliding off it gives no click.
  if (d.pointerPress && d.pointerPress.get() == clickUnder && d.eligibleForClick)
    Execute<PointerClickHandler>(d.pointerPress.get(), d, &PointerClickHandler::OnPointerClick);
  if (d.dragging) {
    ExecuteHierarchy<DropHandler>(hit, d, &DropHandler::OnDrop);
    if (d.pointerDrag) Execute<EndDragHandler>(d.pointerDrag.get(), d, &EndDragHandler::OnEndDrag);
  }
  // The state is cleared only now, so drop and drag end handlers can still read dragging and
  // pointerDrag.
  p.held = false;
  d.eligibleForClick = false;
  d.dragging = false;
  d.pointerDrag.reset();
  d.pointerPress.reset();
  d.rawPointerPress.reset();
  // A lifted finger is over nothing any more.
  EnterExit(p, nullptr);
}

}  // namespace engine
