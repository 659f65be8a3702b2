#pragma once
// Plays every sound of the game by name ("Audio/" + name). A sound has one voice that restarts,
// unless it is played as a multi-voice sound that may overlap itself up to MAX_SOUND voices.
// One switch, stored under "Music", turns all sound on or off.

#include <map>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class AudioSource;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class AudioManager : public GlobalSingleton<AudioManager> {
  LOCKUP_COMPONENT(AudioManager)

 public:
  int MAX_SOUND = 1;

  static void PlayAudio(const std::string& sName, float volume = 1, float time = 0, bool loop = false);
  static void PlayMultiAudio(const std::string& sName, float volume = 1, float time = 0, bool loop = false);

  void PlaySound(const std::string& sName, float volume = 1, float time = 0, bool loop = false);
  void PlayMultiSound(const std::string& sName, float volume = 1, float time = 0, bool loop = false);
  void StopSound(const std::string& sName);
  void SetSoundVolume(const std::string& sName, float volume);
  void StopAllSounds();

  bool IsMusicOn() const { return mIsMusicOn; }
  void SetIsMusicOn(bool on);
  bool IsSoundOn() const { return mIsSoundOn; }

  // For tests and tools: the voices of a name (none when it never played).
  engine::AudioSource* SingleVoice(const std::string& sName) const;
  std::vector<engine::AudioSource*> MultiVoices(const std::string& sName) const;

  static void Register(engine::TypeRegistry& registry);
  // The names preloaded on the first frame, in order; the multi-voice one is "5_JiZhong".
  static const std::vector<std::string>& PreloadedNames();

 protected:
  void OnAwake() override;
  void Start() override;

 private:
  engine::AudioSource* CreateVoice(const std::string& sName, bool cached);
  static void Apply(engine::AudioSource& voice, float volume, float time, bool loop);

  std::map<std::string, engine::Ref<engine::AudioSource>> mSounds;
  std::map<std::string, std::vector<engine::Ref<engine::AudioSource>>> mMultiSounds;
  bool mIsMusicOn = true;
  bool mIsSoundOn = true;
};

}  // namespace lockup
