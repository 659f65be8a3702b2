#include "engine/audio/module.h"

namespace engine {
void InstallAudio(Engine&, const EngineSetup&) {}
}  // namespace engine
