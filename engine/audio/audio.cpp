/*
 * Ties the game's sound components to the mixer and to an output device opened beside start-up.
 * Each frame begins with AdvanceNull, which takes on a device that has finished opening or, while
 * there is none, moves the voices on by the clock. During the frame the sources start and stop
 * voices through handles, and new voices are held. EndFrame then copies the sources' fields and
 * the overall volume into the mixer before it releases the held voices. Sources reach the mixer
 * through the system found in Awake; without one their playback calls do nothing.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/audio/device.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

// ---------------------------------------------------------------- AudioSystem

namespace {
// The variable is only consulted when a device is wanted, so it can turn sound off but not on. A
// null opener means the null device for good.
AudioSystem::DeviceOpener DefaultOpener(bool useDevice) {
  const char* env = std::getenv("LOCKUP_AUDIO");
  if (useDevice && env && (std::strcmp(env, "off") == 0 || std::strcmp(env, "null") == 0)) {
    log::Info("Audio: LOCKUP_AUDIO=", env, ", using the silent device");
    useDevice = false;
  }
  return useDevice ? AudioSystem::DeviceOpener(OpenSdlAudioDevice) : nullptr;
}
}  // namespace

AudioSystem::AudioSystem(Engine& engine, bool useDevice, int voices)
    : AudioSystem(engine, DefaultOpener(useDevice), voices) {}

AudioSystem::AudioSystem(Engine& engine, DeviceOpener open, int voices)
    : engine_(&engine), mixer_(std::make_unique<Mixer>(44100, voices)) {
  // Sounds started while the device opens are decoded, ready for it.
  mixer_->SetMakesSound(open != nullptr);
  if (open) {
    // The opener holds a bare pointer to the mixer, so the mixer must outlive it; Shutdown takes
    // any pending result before members are destroyed.
    opener_ = Beside<Opened>([mixer = mixer_.get(), open = std::move(open)] {
      Opened opened;
      opened.device = open(*mixer, opened.error);
      ReleaseAudioThreadState();
      return opened;
    });
  }
  // Host messages and input come first in the frame; positions move on before anything reads them.
  input_ = engine.scheduler().On(Phase::Input, [this] { AdvanceNull(); }, -1000);
  endFrame_ = engine.scheduler().On(Phase::EndOfFrame, [this] { EndFrame(); }, 1000);
}

AudioSystem::~AudioSystem() { Shutdown(); }

void AudioSystem::FinishOpening() {
  if (opener_.pending()) TakeOpenedDevice(opener_.Take());
}

// On the main thread, once the opener is done: the mixer plays at the device's rate from here,
// and the device pulls from where the clock has got to.
void AudioSystem::TakeOpenedDevice(Opened opened) {
  if (!opened.device) {
    mixer_->SetMakesSound(false);
    log::Warn("No audio device (", opened.error, "); the game plays on without sound");
    return;
  }
  device_ = std::move(opened.device);
  deviceName_ = device_->name();
  // The rate is set before Start, because from Start on the device pulls from the mixer.
  mixer_->SetSampleRate(device_->sampleRate());
  // A leftover fraction was counted at the old rate, and the clock no longer moves the voices.
  pendingFrames_ = 0;
  device_->Start();
  log::Info("Audio: ", deviceName_);
}

void AudioSystem::Shutdown() {
  if (opener_.pending()) opener_.Take();  // a device opened meanwhile closes with it
  input_.Dispose();
  endFrame_.Dispose();
  // The device goes before the voices are cleared, so nothing is pulling from the mixer by then.
  if (device_) {
    device_->Close();
    device_.reset();
  }
  mixer_->StopAll();
  mixer_->Collect();
}

// The first live listener decides alone: system 0.5 and listener 0.5 give 0.25, whatever later
// listeners say. Negative volumes count as 0.
float AudioSystem::effectiveVolume() const {
  float v = mute ? 0.0f : std::max(0.0f, volume);
  for (auto& l : listeners_)
    if (AudioListener* listener = l.get(); listener && listener->isActiveAndEnabled())
      return listener->mute ? 0.0f : v * std::max(0.0f, listener->volume);
  return v;
}

void AudioSystem::AdvanceNull() {
  if (opener_.ready()) TakeOpenedDevice(opener_.Take());
  if (device_) return;
  // The mixer moves in whole frames, so the fraction is carried over. At 44100 Hz a delta of 1/144
  // s is 306.25 frames: 306 are played and 0.25 waits, making 307 on every fourth frame.
  pendingFrames_ += engine_->clock().unscaledDeltaTime() * double(mixer_->sampleRate());
  double whole = std::floor(pendingFrames_);
  pendingFrames_ -= whole;
  // The cap keeps the conversion to int in range after an enormous delta.
  mixer_->Advance(int(std::min(whole, 1e9)));
}

void AudioSystem::EndFrame() {
  // Dead references go first, since the loop below dereferences each source.
  std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
  std::erase_if(listeners_, [](const Ref<AudioListener>& r) { return !r; });
  for (auto& r : sources_) r->Sync(*mixer_);
  mixer_->SetMasterGain(effectiveVolume());
  mixer_->Release();
  mixer_->Collect();
}

// ---------------------------------------------------------------- AudioSource

Mixer* AudioSource::mixer() const { return system_ ? &system_->mixer() : nullptr; }

// Loop is false here because one-shots use the result as it is; the clip's own voice sets loop
// afterwards.
VoiceParams AudioSource::Params(float scale) const {
  return {mute ? 0.0f : volume * scale, pitch, false};
}

void AudioSource::Awake() {
  system_ = engine().Find<AudioSystem>();
  if (system_) system_->AddSource(*this);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Play() {
  Mixer* m = mixer();
  if (!m || !clip) return;
  if (!isActiveAndEnabled()) {
    log::Warn("AudioSource on '", name(), "' is not active and enabled; Play ignored");
    return;
  }
  // Stopping the old voice first keeps a restart from sounding twice.
  m->Stop(voice_);
  VoiceParams p = Params(1);
  p.loop = loop;
  voice_ = m->Start(clip.ptr, p, startAt_, true);
  // A time set while stopped serves one Play only.
  startAt_ = 0;
}

void AudioSource::Stop() {
  startAt_ = 0;
  Mixer* m = mixer();
  if (!m) return;
  m->Stop(voice_);
  voice_ = {};
  for (auto& s : oneShots_) m->Stop(s.voice);
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (Mixer* m = mixer()) {
    m->Pause(voice_);
    for (auto& s : oneShots_) m->Pause(s.voice);
  }
}

void AudioSource::UnPause() {
  if (Mixer* m = mixer()) {
    m->Resume(voice_);
    for (auto& s : oneShots_) m->Resume(s.voice);
  }
}

void AudioSource::PlayOneShot(const Asset<AudioClip>& c, float volumeScale) { PlayOneShot(c.ptr, volumeScale); }

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> c, float volumeScale) {
  Mixer* m = mixer();
  if (!m || !c) return;
  if (!isActiveAndEnabled()) {
    log::Warn("AudioSource on '", name(), "' is not active and enabled; PlayOneShot ignored");
    return;
  }
  PruneOneShots(*m);
  float scale = std::max(0.0f, volumeScale);
  VoiceHandle h = m->Start(std::move(c), Params(scale), 0, true);
  // The scale is kept so that Sync can follow later volume changes: at scale 0.5, volume 0.8 gives
  // 0.4, and lowering it to 0.5 gives 0.25.
  if (h.valid()) oneShots_.push_back({h, scale});
}

bool AudioSource::isPlaying() const {
  Mixer* m = mixer();
  if (!m) return false;
  VoiceState s = m->State(voice_);
  // Held counts as playing, so this is true straight after Play, before the frame ends.
  return s == VoiceState::Playing || s == VoiceState::Held;
}

bool AudioSource::isPaused() const {
  Mixer* m = mixer();
  return m && m->State(voice_) == VoiceState::Paused;
}

float AudioSource::time() const {
  Mixer* m = mixer();
  if (m && m->State(voice_) != VoiceState::Free) return float(m->Position(voice_));
  return float(startAt_);
}

void AudioSource::SetTime(float seconds) {
  Mixer* m = mixer();
  if (m && m->State(voice_) != VoiceState::Free) {
    m->SetPosition(voice_, seconds);
    return;
  }
  double length = clip ? clip->length() : 0.0;
  // Without a clip the length is 0 and the time becomes 0, so set the clip first. For a 1 s clip,
  // 1.5 becomes 1; NaN and infinity become 0.
  startAt_ = std::isfinite(seconds) ? std::clamp(double(seconds), 0.0, length) : 0.0;
}

int AudioSource::oneShotsPlaying() const {
  Mixer* m = mixer();
  if (!m) return 0;
  int n = 0;
  for (auto& s : oneShots_)
    if (m->State(s.voice) != VoiceState::Free) ++n;
  return n;
}

void AudioSource::PruneOneShots(Mixer& m) {
  std::erase_if(oneShots_, [&](const OneShot& s) { return m.State(s.voice) == VoiceState::Free; });
}

void AudioSource::Sync(Mixer& m) {
  if (voice_.valid()) {
    if (m.State(voice_) == VoiceState::Free) {
      // The voice finished or was stolen, so the handle is forgotten.
      voice_ = {};
    } else {
      VoiceParams p = Params(1);
      p.loop = loop;
      m.SetParams(voice_, p);
    }
  }
  PruneOneShots(m);
  for (auto& s : oneShots_) m.SetParams(s.voice, Params(s.scale));
}

void AudioSource::Register(TypeRegistry& registry) {
  // Templates and by-name calls use these strings, so renaming one breaks the data that refers to
  // it.
  registry.Register<AudioSource>()
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop)
      .Method("Pause", &AudioSource::Pause)
      .Method("UnPause", &AudioSource::UnPause);
}

// ---------------------------------------------------------------- AudioListener

void AudioListener::OnEnable() {
  if (auto* a = engine().Find<AudioSystem>()) {
    // Disabled listeners stay in the list, so enabling one again must not add it twice; it keeps
    // its place in the order.
    for (auto& l : a->listeners_)
      if (l.get() == this) return;
    a->AddListener(*this);
  }
}

}  // namespace engine
