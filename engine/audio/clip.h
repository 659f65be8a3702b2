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
  // Interleaved, -1..1. A clip read from Ogg Vorbis keeps its compressed bytes and is decoded
  // when it first plays on a real device (Decode()); its length is known from the start.
  mutable std::vector<float> samples;

  size_t frames() const {
    if (channels <= 0) return 0;
    return samples.empty() && !encoded_.empty() ? encodedFrames_ : samples.size() / size_t(channels);
  }
  bool decoded() const { return encoded_.empty(); }
  // Decodes a clip still held compressed (game thread; a no-op once done). False, with the
  // clip left empty and the reason logged, when the stream turns out damaged.
  bool Decode() const;
  // Keeps `bytes` to decode later, `frames` long.
  void SetEncoded(std::string bytes, size_t frames) {
    encoded_ = std::move(bytes);
    encodedFrames_ = frames;
  }
  // Seconds at normal pitch.
  double length() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }

 private:
  mutable std::string encoded_;
  mutable size_t encodedFrames_ = 0;
};

// Decodes a RIFF/WAVE file: PCM 8, 16, 24 or 32-bit integers or 32-bit floats, mono or stereo,
// 1000..384000 Hz. False with the reason when the bytes are not such a file (or are cut short).
bool ParseWav(std::string_view bytes, AudioClip& out, std::string& error);

// Reads an Ogg Vorbis stream (mono or stereo): decoded now, or with `later` only its format and
// length, the bytes kept for AudioClip::Decode. False with the reason when it is not one.
bool ParseOgg(std::string_view bytes, AudioClip& out, std::string& error, bool later = false);

// Reads and decodes a file; null with the reason on failure. LoadClip picks the format by the
// extension (.ogg, else WAV).
std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file, std::string& error);
std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file, std::string& error);

}  // namespace engine
