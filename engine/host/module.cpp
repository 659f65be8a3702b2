#include "engine/host/module.h"

namespace engine {
void InstallHost(Engine&, const EngineSetup&) {}
}  // namespace engine
