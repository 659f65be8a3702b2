#include "engine/tween/module.h"

namespace engine {
void InstallTween(Engine&, const EngineSetup&) {}
}  // namespace engine
