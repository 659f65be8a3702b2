/*
 * Plays the button sound on each click, after the inherited click handling has run, and registers
 * the component with its base.
 */
#include "game/screens/audio_button.h"

#include "engine/content/registry.h"
#include "game/services/audio_manager.h"

namespace lockup {

void AudioButton::OnClick(PointerEventData& e) {
  UIListener::OnClick(e);
  AudioManager::PlayAudio("button", 1);
}

void AudioButton::Register(engine::TypeRegistry& registry) {
  registry.Register<AudioButton>().Inherits<UIListener>(registry);
}

}  // namespace lockup
