#include "engine/ui/module.h"

namespace engine {
void InstallUI(Engine&, const EngineSetup&) {}
}  // namespace engine
