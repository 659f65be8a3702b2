#pragma once
// Sound clips: PCM samples decoded from Ogg Vorbis (what the game ships) or WAV files, kept at
// the file's own rate (the mixer resamples while it plays, so one clip serves any device rate
// and any pitch).

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AudioClip {
  static constexpr std::string_view kAssetName = "AudioClip";
  std::string name;
  int sampleRate = 44100;
  int channels = 1;            // 1 or 2
  std::vector<float> samples;  // interleaved, -1..1

  size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
  // Seconds at normal pitch.
  double length() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }
};

// Decodes a RIFF/WAVE file: PCM 8, 16, 24 or 32-bit integers or 32-bit floats, mono or stereo,
// 1000..384000 Hz. False with the reason when the bytes are not such a file (or are cut short).
bool ParseWav(std::string_view bytes, AudioClip& out, std::string& error);

// Decodes an Ogg Vorbis stream (mono or stereo). False with the reason when it is not one.
bool ParseOgg(std::string_view bytes, AudioClip& out, std::string& error);

// Reads and decodes a file; null with the reason on failure. LoadClip picks the format by the
// extension (.ogg, else WAV).
std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file, std::string& error);
std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file, std::string& error);

}  // namespace engine
