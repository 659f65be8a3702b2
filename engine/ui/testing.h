#pragma once
// Pointer input for tests: presses, releases, clicks and drags at screen points or on widgets
// by path, pushed through the real Input queue and routed by the event system. Each step runs
// one frame of 1/60 s. What a bot queues within a frame is the pointer queue (pointer_queue.h).

#include <optional>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_queue.h"

namespace engine::testing {

constexpr double kPointerFrame = 1.0 / 60.0;

void PointerDown(Engine& engine, Vec2 screen, int pointerId = 0);
void PointerMove(Engine& engine, Vec2 screen, int pointerId = 0);
void PointerUp(Engine& engine, Vec2 screen, int pointerId = 0);
// Down, then up at the same point on the next frame.
void Click(Engine& engine, Vec2 screen, int pointerId = 0);
// Down at `from`, `frames` moves along the line to `to` (one a frame), then up at `to`.
void Drag(Engine& engine, Vec2 from, Vec2 to, int frames = 10, int pointerId = 0);

// Clicks the widget at its tap point; false (and no click) when there is none.
bool ClickWidget(Engine& engine, std::string_view path, int pointerId = 0);
// Drags from the widget's centre to a screen point; false when it cannot be found.
bool DragWidget(Engine& engine, std::string_view path, Vec2 to, int frames = 10, int pointerId = 0);

}  // namespace engine::testing
