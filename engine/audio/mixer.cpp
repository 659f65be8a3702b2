/*
 * Mixes a fixed array of voices, resampling each clip from its own rate to the output rate as it
 * plays. Start fills a voice and returns a handle of index and generation, and the other calls
 * look the voice up through Find, which rejects outdated handles. A held voice waits for Release;
 * after that Mix or Advance moves it on through Render until it ends and becomes free. Its clip
 * stays referenced until Collect or until the voice is used again. Voice state is touched only
 * under mutex_, and Find, Acquire and Render expect the caller to hold it.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {
// The lower pitch limit keeps the step in Render above zero, which it divides by. A NaN gain
// becomes 0, because std::max returns its first argument when the comparison fails. Gain has no
// upper limit; Mix clamps the sum.
VoiceParams Clamped(VoiceParams p) {
  p.gain = std::max(0.0f, p.gain);
  if (!(p.pitch >= Mixer::kMinPitch)) p.pitch = Mixer::kMinPitch;  // also NaN
  p.pitch = std::min(p.pitch, Mixer::kMaxPitch);
  return p;
}

// Negative and NaN positions become 0. In a clip of 100 frames, 250 wraps to 50 when looping and
// otherwise stops at 100, the end. The length must not be 0.
double ClampPosition(double frames, size_t length, bool loop) {
  if (!(frames > 0)) return 0;
  double n = double(length);
  if (loop) return std::fmod(frames, n);
  return std::min(frames, n);
}
}  // namespace

Mixer::Mixer(int sampleRate, int voices) : rate_(std::max(1000, sampleRate)), voices_(size_t(std::max(1, voices))) {}

void Mixer::SetSampleRate(int rate) {
  std::lock_guard lock(mutex_);
  rate_ = std::max(1000, rate);
}

// Start raises the generation each time it reuses a voice, so a handle {3, 7} finds nothing once
// voice 3 is at generation 8. The default index is out of range and fails the first test.
Mixer::Voice* Mixer::Find(VoiceHandle h) {
  if (h.index >= voices_.size()) return nullptr;
  Voice& v = voices_[h.index];
  return v.generation == h.generation && v.state != VoiceState::Free ? &v : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceHandle h) const { return const_cast<Mixer*>(this)->Find(h); }

// Paused and held voices can be taken over too. With all voices busy and start orders 4 (looping),
// 6 and 9, the voice with 6 is chosen.
Mixer::Voice* Mixer::Acquire() {
  Voice* victim = nullptr;
  for (Voice& v : voices_) {
    if (v.state == VoiceState::Free) return &v;
    if (!v.params.loop && (!victim || v.startOrder < victim->startOrder)) victim = &v;
  }
  if (victim) ++stolen_;
  return victim;
}

VoiceHandle Mixer::Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, double startSeconds,
                         bool held) {
  if (!clip || clip->frames() == 0) return {};
  // Decoding comes before the lock, so a long decode does not keep the audio thread waiting. The
  // frame count is checked again because it may be 0 afterwards.
  if (makesSound_ && (!clip->Decode() || clip->frames() == 0)) return {};
  std::lock_guard lock(mutex_);
  Voice* v = Acquire();
  if (!v) {
    ++dropped_;
    return {};
  }
  v->clip = std::move(clip);
  v->params = Clamped(params);
  // Needs the clip and the clamped parameters set above: 0.5 s of a 44100 Hz clip is frame 22050.
  v->position = ClampPosition(startSeconds * v->clip->sampleRate, v->clip->frames(), v->params.loop);
  v->state = held ? VoiceState::Held : VoiceState::Playing;
  v->startOrder = ++starts_;
  ++v->generation;
  return {uint32_t(v - voices_.data()), v->generation};
}

void Mixer::Stop(VoiceHandle h) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(h)) v->state = VoiceState::Free;
}

// Pausing a held voice takes it out of the held state, so Release passes over it and it stays
// silent until Resume.
void Mixer::Pause(VoiceHandle h) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(h); v && v->state != VoiceState::Free) v->state = VoiceState::Paused;
}

// Only a paused voice changes; a held one still waits for Release.
void Mixer::Resume(VoiceHandle h) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(h); v && v->state == VoiceState::Paused) v->state = VoiceState::Playing;
}

void Mixer::SetParams(VoiceHandle h, const VoiceParams& params) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(h)) v->params = Clamped(params);
}

void Mixer::SetPosition(VoiceHandle h, double seconds) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(h)) v->position = ClampPosition(seconds * v->clip->sampleRate, v->clip->frames(), v->params.loop);
}

VoiceState Mixer::State(VoiceHandle h) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(h);
  return v ? v->state : VoiceState::Free;
}

double Mixer::Position(VoiceHandle h) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(h);
  return v ? v->position / v->clip->sampleRate : 0.0;
}

void Mixer::Release() {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.state == VoiceState::Held) v.state = VoiceState::Playing;
}

void Mixer::StopAll() {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) v.state = VoiceState::Free;
}

void Mixer::SetMasterGain(float gain) {
  std::lock_guard lock(mutex_);
  master_ = std::max(0.0f, gain);
}

float Mixer::masterGain() const {
  std::lock_guard lock(mutex_);
  return master_;
}

void Mixer::Collect() {
  // Taken out under the lock, released after it: a clip's last reference may free a lot of memory.
  std::vector<std::shared_ptr<const AudioClip>> done;
  {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
      if (v.state == VoiceState::Free && v.clip) done.push_back(std::move(v.clip));
  }
}

int Mixer::busyVoices() const {
  std::lock_guard lock(mutex_);
  return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.state != VoiceState::Free; }));
}

uint64_t Mixer::stolen() const {
  std::lock_guard lock(mutex_);
  return stolen_;
}

uint64_t Mixer::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void Mixer::Render(Voice& v, float* out, int frames) {
  const AudioClip& clip = *v.clip;
  const size_t n = clip.frames();
  const double end = double(n);
  // Clip frames per output frame: a 22050 Hz clip at 44100 Hz output and pitch 2 gives 1.
  const double step = double(clip.sampleRate) / rate_ * v.params.pitch;
  const bool loop = v.params.loop;
  const float gain = v.params.gain;
  const float* s = clip.samples.data();
  double pos = v.position;

  if (!out || gain == 0.0f) {
    // Silent: the same stepping without the samples.
    pos += step * frames;
    if (pos >= end) {
      if (loop) pos = std::fmod(pos, end);
      else v.state = VoiceState::Free;
    }
    v.position = loop ? pos : std::min(pos, end);
    return;
  }

  const double last = double(n - 1);  // below this, frame i0 + 1 exists
  int i = 0;
  while (i < frames) {
    if (pos >= end) {
      if (!loop) break;
      pos = std::fmod(pos, end);
    }
    // The run of output frames whose two source frames are both inside the clip, stepped in
    // 32.32 fixed point. Floor and the run's short length keep rounding far from the edge.
    int run = 0;
    // With last = 99, pos = 97.5 and step = 0.5 the run is 3 frames, at 97.5, 98 and 98.5, so
    // reading i0 + 1 stays inside the clip. A one-frame clip never gets a run.
    if (pos < last) run = int(std::min(double(frames - i), std::floor((last - pos) / step)));
    if (run > 0) {
      constexpr double kOne = 4294967296.0;
      // The high 32 bits are the source frame and the low 32 the blend: 1.5 gives frame 1 and 0.5.
      // Both conversions round down, so the run cannot overshoot.
      uint64_t p = uint64_t(pos * kOne);
      const uint64_t dp = uint64_t(step * kOne);
      float* o = out + 2 * i;
      if (clip.channels == 1) {
        for (int k = 0; k < run; ++k, p += dp, o += 2) {
          const size_t i0 = size_t(p >> 32);
          const float f = float(uint32_t(p)) * (1.0f / 4294967296.0f);
          const float x = (s[i0] + (s[i0 + 1] - s[i0]) * f) * gain;
          o[0] += x;
          o[1] += x;
        }
      } else {
        for (int k = 0; k < run; ++k, p += dp, o += 2) {
          const size_t i0 = size_t(p >> 32);
          const float f = float(uint32_t(p)) * (1.0f / 4294967296.0f);
          const float* a = s + 2 * i0;
          o[0] += (a[0] + (a[2] - a[0]) * f) * gain;
          o[1] += (a[1] + (a[3] - a[1]) * f) * gain;
        }
      }
      i += run;
      pos = double(p) / kOne;
      continue;
    }
    // One frame near the clip's end: the last frame blends into the first when looping.
    const size_t i0 = std::min(size_t(pos), n - 1);
    // Without looping, the last frame is blended with itself and so holds its value.
    const size_t i1 = i0 + 1 < n ? i0 + 1 : loop ? 0 : i0;
    const float f = float(pos - double(i0));
    if (clip.channels == 1) {
      const float x = (s[i0] + (s[i1] - s[i0]) * f) * gain;
      out[2 * i] += x;
      out[2 * i + 1] += x;
    } else {
      out[2 * i] += (s[2 * i0] + (s[2 * i1] - s[2 * i0]) * f) * gain;
      out[2 * i + 1] += (s[2 * i0 + 1] + (s[2 * i1 + 1] - s[2 * i0 + 1]) * f) * gain;
    }
    ++i;
    pos += step;
  }
  // A buffer can end exactly at the clip's end. Wrapping or freeing here keeps a looping position
  // below the end and frees a finished voice now, not one buffer later.
  if (pos >= end) {
    if (loop) pos = std::fmod(pos, end);
    else {
      pos = end;
      v.state = VoiceState::Free;
    }
  }
  v.position = pos;
}

void Mixer::Mix(float* out, int frames) {
  // Cleared before any return, because voices add to the buffer and a suspended mixer has to give
  // silence.
  std::fill(out, out + 2 * size_t(std::max(0, frames)), 0.0f);
  if (frames <= 0) return;
  std::lock_guard lock(mutex_);
  if (suspended_) return;
  for (Voice& v : voices_)
    if (v.state == VoiceState::Playing) Render(v, out, frames);
  const float g = master_;
  // Clamping comes after the master gain: two voices at 0.8 sum to 1.6, and a master gain of 0.5
  // brings that to 0.8 without clipping.
  for (size_t i = 0, count = 2 * size_t(frames); i < count; ++i) out[i] = std::clamp(out[i] * g, -1.0f, 1.0f);
}

// The null buffer selects Render's silent branch, so voices wrap and finish as in Mix without
// their samples being read.
void Mixer::Advance(int frames) {
  if (frames <= 0) return;
  std::lock_guard lock(mutex_);
  if (suspended_) return;
  for (Voice& v : voices_)
    if (v.state == VoiceState::Playing) Render(v, nullptr, frames);
}

void Mixer::SetSuspended(bool suspended) {
  std::lock_guard lock(mutex_);
  suspended_ = suspended;
}

bool Mixer::suspended() const {
  std::lock_guard lock(mutex_);
  return suspended_;
}

}  // namespace engine
