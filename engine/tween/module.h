#pragma once

namespace engine {
class Engine;
struct EngineSetup;
// Adds the module's subsystems, component types, resource loaders and frame-phase systems.
void InstallTween(Engine& engine, const EngineSetup& setup);
}  // namespace engine
