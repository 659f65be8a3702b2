/*
 * Nests the pieces of a RIFF file as byte strings; tests use Wav16 for valid files or combine the
 * chunks themselves to make broken ones.
 */
#pragma once
// Builds small WAV files byte by byte for the tests.

#include <cstdint>
#include <string>
#include <vector>

namespace engine::testing {

// Low byte first, as RIFF requires; bits above the lower 16 are dropped.
inline void PutU16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
inline void PutU32(std::string& s, uint32_t v) {
  PutU16(s, v & 0xFFFF);
  PutU16(s, v >> 16);
}

struct WavFormat {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: the right one
};

inline std::string FmtChunk(const WavFormat& w) {
  std::string s = "fmt ";
  PutU32(s, 16);
  PutU16(s, w.format);
  PutU16(s, w.channels);
  PutU32(s, w.rate);
  // Stereo 16-bit gives 2 * 2 = 4 bytes per frame. Bits divide as integers, so 12 bits would count
  // as 1 byte unless blockAlign is set.
  uint32_t align = w.blockAlign >= 0 ? uint32_t(w.blockAlign) : uint32_t(w.channels * (w.bits / 8));
  PutU32(s, w.rate * align);
  PutU16(s, align);
  PutU16(s, w.bits);
  return s;
}

inline std::string Chunk(const std::string& id, const std::string& body) {
  std::string s = id;
  PutU32(s, uint32_t(body.size()));
  s += body;
  // Odd bodies get a pad byte the size leaves out: "abc" has size 3 but takes 4 bytes.
  if (body.size() & 1) s += '\0';
  return s;
}

inline std::string Riff(const std::string& chunks) {
  std::string s = "RIFF";
  // Counts "WAVE" and the chunks, not the 8 bytes before them.
  PutU32(s, uint32_t(4 + chunks.size()));
  return s + "WAVE" + chunks;
}

inline std::string Pcm16(const std::vector<int16_t>& samples) {
  std::string s;
  for (int16_t v : samples) PutU16(s, uint16_t(v));
  return s;
}

inline std::string Wav16(const WavFormat& w, const std::vector<int16_t>& samples) {
  return Riff(FmtChunk(w) + Chunk("data", Pcm16(samples)));
}

// A mono 16-bit clip holding one value for `frames` frames.
inline std::string ConstantWav(uint32_t rate, size_t frames, int16_t value) {
  return Wav16({.rate = rate}, std::vector<int16_t>(frames, value));
}

}  // namespace engine::testing
