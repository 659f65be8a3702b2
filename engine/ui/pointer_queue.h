#pragma once
// The pointer queue: a finger's presses, moves and releases queued on the engine's Input for the
// next frame, and where on the screen a widget takes a tap. The autoplay bots play through it as a
// person's finger does; tests step frames around it with engine/ui/testing.h.

#include <optional>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

class RectTransform;

// Queued for the next frame, without stepping.
void QueuePress(Engine& engine, Vec2 screen, int pointerId = 0);
void QueueMove(Engine& engine, Vec2 screen, int pointerId = 0);
void QueueRelease(Engine& engine, Vec2 screen, int pointerId = 0);
// A press and its release, both for the next frame.
void QueueTap(Engine& engine, Vec2 screen, int pointerId = 0);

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

}  // namespace engine
