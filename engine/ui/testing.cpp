/*
 * Turns each pointer step into one queued event followed by one engine frame, so a press has been
 * through a frame before the move or release after it is queued. Clicks and drags are sequences of
 * these steps, and the widget versions first look up a screen point by path.
 */
#include "engine/ui/testing.h"

#include "engine/core/input.h"

namespace engine::testing {

namespace {
void Push(Engine& engine, PointerPhase phase, Vec2 p, int id) {
  engine.Get<Input>().Push({phase, id, p});
  engine.Frame(kPointerFrame);
}
}  // namespace

void PointerDown(Engine& engine, Vec2 screen, int id) { Push(engine, PointerPhase::Down, screen, id); }
void PointerMove(Engine& engine, Vec2 screen, int id) { Push(engine, PointerPhase::Move, screen, id); }
void PointerUp(Engine& engine, Vec2 screen, int id) { Push(engine, PointerPhase::Up, screen, id); }

void Click(Engine& engine, Vec2 screen, int id) {
  PointerDown(engine, screen, id);
  PointerUp(engine, screen, id);
}

void Drag(Engine& engine, Vec2 from, Vec2 to, int frames, int id) {
  PointerDown(engine, from, id);
  // At least one move, so the division is never by zero. With frames 4 the moves stop at 1/4, 1/2,
  // 3/4 and `to`.
  if (frames < 1) frames = 1;
  for (int i = 1; i <= frames; ++i) PointerMove(engine, from + (to - from) * (float(i) / float(frames)), id);
  PointerUp(engine, to, id);
}

bool ClickWidget(Engine& engine, std::string_view path, int id) {
  auto p = TapPointOf(engine, path);
  if (!p) return false;
  Click(engine, *p, id);
  return true;
}

bool DragWidget(Engine& engine, std::string_view path, Vec2 to, int frames, int id) {
  auto p = ScreenCenterOf(engine, path);
  if (!p) return false;
  Drag(engine, *p, to, frames, id);
  return true;
}

}  // namespace engine::testing
