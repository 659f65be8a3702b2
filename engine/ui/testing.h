#pragma once
// Pointer input for tests: presses, releases, clicks and drags at screen points or on widgets
// by path, pushed through the real Input queue and routed by the event system. Each step runs
// one frame of 1/60 s.

#include <optional>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {
class RectTransform;
}

namespace engine::testing {

constexpr double kPointerFrame = 1.0 / 60.0;

void PointerDown(Engine& engine, Vec2 screen, int pointerId = 0);
void PointerMove(Engine& engine, Vec2 screen, int pointerId = 0);
void PointerUp(Engine& engine, Vec2 screen, int pointerId = 0);
// Down, then up at the same point on the next frame.
void Click(Engine& engine, Vec2 screen, int pointerId = 0);
// For code running inside a frame (a bot): queues a press and its release for the next frame,
// without stepping.
void QueueTap(Engine& engine, Vec2 screen, int pointerId = 0);
// The same for a held finger: a press, and later its release, each queued for the next frame.
void QueuePress(Engine& engine, Vec2 screen, int pointerId = 0);
void QueueRelease(Engine& engine, Vec2 screen, int pointerId = 0);
// Down at `from`, `frames` moves along the line to `to` (one a frame), then up at `to`.
void Drag(Engine& engine, Vec2 from, Vec2 to, int frames = 10, int pointerId = 0);

// The screen point at the centre of a RectTransform, after laying out the canvases.
std::optional<Vec2> ScreenCenterOf(Engine& engine, const RectTransform& rect);
// The same for an active object by scene path ("Canvas/Panel/Play"); empty when there is no
// such object or it has no RectTransform.
std::optional<Vec2> ScreenCenterOf(Engine& engine, std::string_view path);
// A point of the widget's rectangle, `offset` from its centre in half sizes: (1, 1) is its top
// right corner, beyond 1 outside it. Empty as for ScreenCenterOf.
std::optional<Vec2> ScreenPointOf(Engine& engine, std::string_view path, Vec2 offset);
// The centre of the widget at path when a tap there would reach it: empty when it cannot be
// found or the topmost hit there is not the widget or inside it (covered, shrunk to nothing,
// not taking hits).
std::optional<Vec2> TapPointOf(Engine& engine, std::string_view path);
// Clicks the widget at its tap point; false (and no click) when there is none.
bool ClickWidget(Engine& engine, std::string_view path, int pointerId = 0);
// Drags from the widget's centre to a screen point; false when it cannot be found.
bool DragWidget(Engine& engine, std::string_view path, Vec2 to, int frames = 10, int pointerId = 0);

}  // namespace engine::testing
