#pragma once
// Output devices for the mixer. The SDL device pulls mixed buffers on SDL's audio thread
// (SDL_OpenAudioDevice with a callback). Without a device the audio system advances the mixer
// itself with the real clock, so play positions behave the same.

#include <memory>
#include <string>

namespace engine {

class Mixer;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual std::string name() const = 0;
  // The rate the device plays at, frames a second.
  virtual int sampleRate() const = 0;
  // Starts pulling sound from the mixer.
  virtual void Start() = 0;
  // Stops pulling; the mixer is not touched afterwards.
  virtual void Close() = 0;
};

// Opens the default output (float stereo, 44.1 kHz asked for, the device's rate accepted),
// stopped: it touches the mixer only once started, so it may be opened on another thread.
// Null with the reason on failure.
std::unique_ptr<AudioDevice> OpenSdlAudioDevice(Mixer& mixer, std::string& error);
// Frees what the sound library keeps for the calling thread (its last error): a thread that
// opened the device calls it before it ends.
void ReleaseAudioThreadState();

}  // namespace engine
