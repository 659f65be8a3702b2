/*
 * Turns queued raw events into the state of one frame: BeginFrame replays them in order, updating
 * each finger's position and held flag, and the queries read the result. Down, up and key presses
 * last one frame, while held and position carry over.
 */
#include "engine/core/input.h"

#include <algorithm>

namespace engine {

Input::Finger* Input::FindFinger(int id) {
  for (auto& f : fingers_)
    if (f.id == id) return &f;
  return nullptr;
}

const Input::Finger* Input::FindFinger(int id) const { return const_cast<Input*>(this)->FindFinger(id); }

void Input::BeginFrame() {
  events_.clear();
  for (auto& e : queued_) {
    if (!multiTouch && e.id != 0) continue;
    Finger* f = FindFinger(e.id);
    if (!f) {
      fingers_.push_back({e.id});
      f = &fingers_.back();
    }
    f->position = e.position;
    if (e.phase == PointerPhase::Down) f->held = true;
    // The finger's entry stays after Up, so its last position can still be read. A tap that goes
    // down and up within one frame reports both pointerDown and pointerUp, with pointerHeld false.
    if (e.phase == PointerPhase::Up) f->held = false;
    events_.push_back(e);
  }
  queued_.clear();
  std::fill(std::begin(keys_), std::end(keys_), false);
  for (Key k : queuedKeys_) keys_[size_t(k)] = true;
  queuedKeys_.clear();
}

bool Input::pointerDown(int id) const {
  return std::any_of(events_.begin(), events_.end(),
                     [id](const PointerEvent& e) { return e.id == id && e.phase == PointerPhase::Down; });
}

bool Input::pointerUp(int id) const {
  return std::any_of(events_.begin(), events_.end(),
                     [id](const PointerEvent& e) { return e.id == id && e.phase == PointerPhase::Up; });
}

bool Input::pointerHeld(int id) const {
  const Finger* f = FindFinger(id);
  return f && f->held;
}

Vec2 Input::pointerPosition(int id) const {
  const Finger* f = FindFinger(id);
  // A finger with no applied event so far reads as (0, 0).
  return f ? f->position : Vec2(0, 0);
}

}  // namespace engine
