#include "engine/anim/module.h"

namespace engine {
void InstallAnimation(Engine&, const EngineSetup&) {}
}  // namespace engine
