#include "engine/physics/module.h"

namespace engine {
void InstallPhysics(Engine&, const EngineSetup&) {}
}  // namespace engine
