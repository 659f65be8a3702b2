#include "engine/audio/device.h"

#include <cstdio>

#include <SDL.h>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/audio/mixer.h"
#include "engine/core/log_hold.h"

namespace engine {

namespace {

constexpr int kBufferFrames = 1024;  // about 23 ms at 44.1 kHz

class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice(SDL_AudioDeviceID id, std::string name, int rate) : id_(id), name_(std::move(name)), rate_(rate) {}
  ~SdlAudioDevice() override { Close(); }
  std::string name() const override { return name_; }
  int sampleRate() const override { return rate_; }
  void Start() override {
    if (id_) SDL_PauseAudioDevice(id_, 0);
  }
  void Close() override {
    if (!id_) return;
    SDL_CloseAudioDevice(id_);  // waits for a running callback to return
    id_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  SDL_AudioDeviceID id_;
  std::string name_;
  int rate_;
};

// The sound libraries under SDL print their own complaints straight to stderr while they look for
// a device (on a machine without a sound card, a screenful). They are held back while the device
// is opened; the caller reports the outcome in one line of the log.
class QuietStderr {
 public:
  QuietStderr() {
#if defined(__unix__)
    log::HoldStderr(true);  // the game's own lines meanwhile wait, not lost
    std::fflush(stderr);
    saved_ = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
#endif
  }
  ~QuietStderr() {
#if defined(__unix__)
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
    log::HoldStderr(false);
#endif
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

void Callback(void* userdata, Uint8* stream, int bytes) {
  static_cast<Mixer*>(userdata)->Mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlAudioDevice(Mixer& mixer, std::string& error) {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = Callback;
  want.userdata = &mixer;
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  return std::make_unique<SdlAudioDevice>(id, std::string(driver ? driver : "sdl") + " " + std::to_string(have.freq) + " Hz",
                                          have.freq);
}

void ReleaseAudioThreadState() { SDL_TLSCleanup(); }

}  // namespace engine
