#pragma once
// The software mixer: a fixed set of voices summed in float into interleaved stereo, then
// scaled by the master gain and clamped to -1..1.
//
// Threads: the game thread starts, changes and queries voices; the device's audio thread calls
// Mix. Both sides take one short mutex (the audio side holds it for one buffer's mix, a few
// microseconds; see bench/audio_bench.cpp). The audio side never frees memory: a finished
// voice keeps its clip until the game thread calls Collect.
//
// Voice stealing: a new sound takes a free voice; when none is free it takes over the oldest
// non-looping voice (the one started longest ago); when every voice loops, the new sound is
// dropped. Handles to a voice that was stolen or has finished read as stopped.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/clip.h"

namespace engine {

struct VoiceHandle {
  uint32_t index = UINT32_MAX;
  uint32_t generation = 0;
  bool valid() const { return index != UINT32_MAX; }
  friend bool operator==(const VoiceHandle&, const VoiceHandle&) = default;
};

struct VoiceParams {
  float gain = 1;   // 0 mutes the voice while it keeps advancing
  float pitch = 1;  // playback speed, clamped to [kMinPitch, kMaxPitch]
  bool loop = false;
};

enum class VoiceState {
  Free,     // stopped, finished, stolen, or never started
  Held,     // started but not yet heard: waits for Release (the end of the frame)
  Playing,
  Paused,
};

class Mixer {
 public:
  static constexpr int kDefaultVoices = 32;
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 8.0f;

  explicit Mixer(int sampleRate = 44100, int voices = kDefaultVoices);

  int sampleRate() const { return rate_; }
  // Only while nothing plays (the device may settle on another rate than asked for).
  void SetSampleRate(int rate);
  int voiceCount() const { return int(voices_.size()); }
  // Whether mixing makes sound (a device reads it): then clips still compressed are decoded
  // as they start. The null device only moves positions on and needs no samples.
  void SetMakesSound(bool on) { makesSound_ = on; }

  // --- game thread ---
  // Starts clip at startSeconds. Held voices are not mixed until Release. An invalid handle when
  // the clip is empty or no voice could be had.
  VoiceHandle Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, double startSeconds = 0,
                    bool held = false);
  void Stop(VoiceHandle h);
  void Pause(VoiceHandle h);
  void Resume(VoiceHandle h);
  void SetParams(VoiceHandle h, const VoiceParams& params);
  // Seconds into the clip; clamped to the clip (a looping voice wraps).
  void SetPosition(VoiceHandle h, double seconds);
  VoiceState State(VoiceHandle h) const;
  // Seconds into the clip; 0 for a free voice.
  double Position(VoiceHandle h) const;
  // Lets every held voice be heard.
  void Release();
  void StopAll();
  void SetMasterGain(float gain);
  float masterGain() const;
  // A suspended mixer is silent and holds every voice where it is until resumed.
  void SetSuspended(bool suspended);
  bool suspended() const;
  // Drops the clips of finished voices.
  void Collect();
  int busyVoices() const;
  uint64_t stolen() const;   // voices taken over from an older sound
  uint64_t dropped() const;  // sounds that found no voice

  // --- audio thread ---
  // Overwrites out with frames of interleaved stereo.
  void Mix(float* out, int frames);
  // Moves every playing voice on by frames without producing sound (the null device).
  void Advance(int frames);

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    VoiceState state = VoiceState::Free;
    uint32_t generation = 0;
    uint64_t startOrder = 0;
    double position = 0;  // in clip frames
    VoiceParams params;
  };
  Voice* Find(VoiceHandle h);
  const Voice* Find(VoiceHandle h) const;
  Voice* Acquire();
  // Sums one voice into out (or only advances it when out is null).
  void Render(Voice& v, float* out, int frames);

  mutable std::mutex mutex_;
  int rate_;
  bool makesSound_ = true;
  std::vector<Voice> voices_;
  uint64_t starts_ = 0, stolen_ = 0, dropped_ = 0;
  float master_ = 1;
  bool suspended_ = false;
};

}  // namespace engine
