#pragma once
// Sound playback: the audio system (mixer plus output device), AudioSource components that play
// clips, and the AudioListener that sets the overall volume.
//
// Play positions follow real (unscaled) time, as a device does: pausing the game with a time
// scale of 0 does not pause its sounds. With the null device (headless runs, or no usable audio
// device) the mixer is advanced by the frame's real delta at the start of each frame, so a
// clip of 1 s played headless stops playing after 1 s of (simulated) real time.
//
// Sounds started during a frame are heard from the end of that frame, once the frame's changes
// to volume, pitch, loop and position have been applied (Play then volume = 0.4 never blares).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/audio/mixer.h"
#include "engine/content/field_traits.h"
#include "engine/core/beside.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace engine {

class AudioDevice;
class AudioSource;
class AudioListener;

class AudioSystem : public Subsystem {
 public:
  // With useDevice false (headless) the null device is used. Otherwise the SDL device is opened
  // beside start-up (engine/core/beside.h: on a thread natively, in the first frame on a page); until it is open (and for good when there is none,
  // with a logged warning) the null device keeps play positions on the clock, so a sound started
  // meanwhile is heard from where it has got to. LOCKUP_AUDIO=off in the environment also
  // selects the null device.
  AudioSystem(Engine& engine, bool useDevice, int voices = Mixer::kDefaultVoices);
  // Opens its device with `open` beside start-up (tests; null: the null device for good).
  using DeviceOpener = std::function<std::unique_ptr<AudioDevice>(Mixer&, std::string& error)>;
  AudioSystem(Engine& engine, DeviceOpener open, int voices = Mixer::kDefaultVoices);
  ~AudioSystem() override;

  Mixer& mixer() { return *mixer_; }
  // True when sound goes to a real output device.
  bool hasDevice() const { return device_ != nullptr; }
  // True while the device is still being opened.
  bool opening() const { return opener_.pending(); }
  // Waits for the device being opened and takes it on (tests; frames take it on as it comes).
  void FinishOpening();
  const std::string& deviceName() const { return deviceName_; }

  // The overall volume and mute, multiplied with those of the live AudioListener.
  float volume = 1;
  bool mute = false;
  float effectiveVolume() const;

  void Shutdown() override;
  // A paused engine is silent; its voices go on from where they were when it resumes.
  void OnPause(bool paused) override { mixer_->SetSuspended(paused); }

 private:
  friend class AudioSource;
  friend class AudioListener;
  void AddSource(AudioSource& s) { sources_.emplace_back(s); }
  void AddListener(AudioListener& l) { listeners_.emplace_back(l); }
  void AdvanceNull();
  // The device being opened, or the reason there is none.
  struct Opened {
    std::unique_ptr<AudioDevice> device;
    std::string error;
  };
  void TakeOpenedDevice(Opened opened);
  void EndFrame();

  Engine* engine_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<AudioDevice> device_;
  Beside<Opened> opener_;
  std::string deviceName_ = "null";
  double pendingFrames_ = 0;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<Ref<AudioListener>> listeners_;
  Subscription input_, endFrame_;
};

class AudioSource : public Component {
  LOCKUP_COMPONENT(AudioSource)
 public:
  Asset<AudioClip> clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = true;  // plays the clip whenever the source comes alive
  bool mute = false;        // silent, but keeps playing

  // Starts the clip from the beginning (or from a time set while stopped); restarts it when
  // playing. Nothing without a clip or while the source is not active and enabled.
  void Play();
  // Stops the clip and every one-shot; the time goes back to 0.
  void Stop();
  void Pause();
  void UnPause();
  // Plays another voice of clip over whatever plays, at volume × volumeScale. Stop, Pause and
  // the source's volume, pitch and mute apply to it too; isPlaying and time do not.
  void PlayOneShot(const Asset<AudioClip>& clip, float volumeScale = 1);
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1);

  // The clip (not its one-shots) is playing; false while paused.
  bool isPlaying() const;
  bool isPaused() const;
  // Seconds into the clip. Set while playing or paused it moves the clip; set while stopped
  // it is where the next Play starts.
  float time() const;
  void SetTime(float seconds);
  // One-shots still sounding.
  int oneShotsPlaying() const;

  void SetClip(std::shared_ptr<AudioClip> c, std::string path = {}) { clip = {std::move(path), std::move(c)}; }

  static void Register(class TypeRegistry& registry);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  Mixer* mixer() const;
  VoiceParams Params(float scale) const;
  void Sync(Mixer& m);
  void PruneOneShots(Mixer& m);

  AudioSystem* system_ = nullptr;
  VoiceHandle voice_;
  struct OneShot {
    VoiceHandle voice;
    float scale;
  };
  std::vector<OneShot> oneShots_;
  double startAt_ = 0;
};

// The ears of the scene: its volume and mute apply to every sound. Only the first live one counts.
class AudioListener : public Component {
  LOCKUP_COMPONENT(AudioListener)
 public:
  float volume = 1;
  bool mute = false;

 protected:
  void OnEnable() override;
};

}  // namespace engine
