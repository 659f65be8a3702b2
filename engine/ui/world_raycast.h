#pragma once
// The event system's way into the 3D world: the main camera's ray against the physics world.

namespace engine {
class Engine;
class EventSystem;
// Points the event system at the engine's PhysicsWorld (when there is one at the time of a cast).
void InstallWorldRaycaster(Engine& engine, EventSystem& events);
}  // namespace engine
