// Mixing cost: one second of output (44.1 kHz stereo, in 1024-frame device buffers) with 16
// looping voices. Arguments: clip rate (44100 plays at the device rate, 22050 is resampled)
// and channels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/mixer.h"

namespace {

std::shared_ptr<engine::AudioClip> Tone(int rate, int channels, double seconds, double hz) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->sampleRate = rate;
  clip->channels = channels;
  size_t frames = size_t(rate * seconds);
  clip->samples.resize(frames * size_t(channels));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) clip->samples[i * size_t(channels) + size_t(c)] = float(0.1 * std::sin(6.283 * hz * double(i) / rate));
  return clip;
}

void BM_MixOneSecond16Voices(benchmark::State& state) {
  const int rate = int(state.range(0)), channels = int(state.range(1));
  engine::Mixer mixer(44100, 32);
  for (int v = 0; v < 16; ++v)
    mixer.Start(Tone(rate, channels, 0.37 + 0.05 * v, 220.0 + 30 * v), {.gain = 0.5f, .pitch = 1.0f, .loop = true});
  constexpr int kBuffer = 1024;
  std::vector<float> out(2 * kBuffer);
  for (auto _ : state) {
    for (int done = 0; done < 44100; done += kBuffer) {
      mixer.Mix(out.data(), std::min(kBuffer, 44100 - done));
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["voice_frames/s"] =
      benchmark::Counter(16.0 * 44100, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MixOneSecond16Voices)->Args({44100, 1})->Args({22050, 1})->Args({44100, 2})->Unit(benchmark::kMicrosecond);

// The null device's work per second of game: positions only.
void BM_AdvanceOneSecond16Voices(benchmark::State& state) {
  engine::Mixer mixer(44100, 32);
  for (int v = 0; v < 16; ++v) mixer.Start(Tone(44100, 1, 0.5, 440), {.loop = true});
  for (auto _ : state)
    for (int frame = 0; frame < 60; ++frame) mixer.Advance(735);
}
BENCHMARK(BM_AdvanceOneSecond16Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
