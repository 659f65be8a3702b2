/*
 * Wires sound into an engine: the audio system, which asks for a device unless headless, then the
 * clip loader and component types.
 */
#include "engine/audio/module.h"

#include "engine/audio/audio.h"
#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/core/setup.h"

namespace engine {

void InstallAudio(Engine& engine, const EngineSetup& setup) {
  engine.Add<AudioSystem>(engine, !setup.headless);
  // Resources must already be in the engine, so content is installed first.
  engine.Get<Resources>().RegisterLoader<AudioClip>(
      {".ogg", ".wav"}, [](const fs::path& file, Resources&, std::string& error) { return LoadClip(file, error); });
  TypeRegistry& registry = engine.Get<TypeRegistry>();
  AudioSource::Register(registry);
  registry.Register<AudioListener>().Field("volume", &AudioListener::volume).Field("mute", &AudioListener::mute);
}

}  // namespace engine
