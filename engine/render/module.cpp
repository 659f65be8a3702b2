#include "engine/render/module.h"

namespace engine {
void InstallRender(Engine&, const EngineSetup&) {}
}  // namespace engine
