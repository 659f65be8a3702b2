#pragma once
// Sound recipes (content/Audio/sounds.json) and the synthesiser that turns them into clips.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sfx {

constexpr int kSampleRate = 44100;

// A malformed recipe. The message names the file, the sound and the reason.
struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Wave { Sine, Square, Triangle, Saw, Noise };
enum class Filter { None, Lowpass, Highpass, Bandpass };

struct Envelope {
  double attack = 0.002, decay = 0, sustain = 1, release = 0.02;  // seconds, except sustain (level 0..1)
};

struct Note {
  double start = 0;            // seconds after the layer starts
  double hold = 0;             // seconds held before the release
  std::vector<double> freqs;   // Hz, several for a chord; 0 for plain white noise
  double sweep = 1;            // pitch ratio reached at the end of the hold
};

struct Layer {
  Wave wave = Wave::Sine;
  double duty = 0.5;                              // square: fraction of the cycle spent high
  bool linearSweep = false;                       // sweep in Hz rather than in pitch
  double pitchSemitones = 0, pitchTime = 0.05;    // each note starts this far up, falling back with this time constant
  double vibratoRate = 0, vibratoDepth = 0;       // Hz, semitones
  Envelope env;                                   // per note
  double volume = 1;
  double drive = 0;                               // soft saturation, 0 is clean
  Filter filter = Filter::None;
  double cutoffFrom = 1000, cutoffTo = 1000, q = 0.707;  // cutoff sweeps across the layer
  std::vector<Note> notes;
  double start = 0;                               // seconds into the sound
  double every = 0;                               // seconds between repeats (one pass of the layer)
  int repeat = 1;
  double repeatGain = 1;                          // volume factor from one repeat to the next
  std::uint32_t seed = 1;
};

struct Sound {
  std::string name;
  double length = 0;     // seconds
  bool loop = false;     // notes running past the end continue at the start, so the clip loops seamlessly
  double peakDb = -3;    // the clip is scaled so its loudest sample sits here
  std::vector<Layer> layers;
};

struct SoundBank {
  std::string file;
  std::vector<Sound> sounds;  // sorted by name
};

// Parses recipe text; `file` only labels error messages. Throws RecipeError.
SoundBank parseSounds(std::string_view json, const std::string& file);
SoundBank loadSounds(const std::filesystem::path& file);

// The clip as samples in -1..1 at kSampleRate. Throws RecipeError if it comes out silent.
std::vector<float> render(const Sound& sound);

std::vector<std::int16_t> toPcm16(const std::vector<float>& samples);

// Writes a 16-bit mono WAV, replacing `path` only once fully written. Throws std::runtime_error.
void writeWav(const std::filesystem::path& path, const std::vector<float>& samples);

// Ogg Vorbis (mono, kSampleRate, variable bit rate; quality -0.1 .. 1) as the game ships its
// clips; writeOgg replaces `path` only once fully written. Throw std::runtime_error.
constexpr float kOggQuality = 0.3f;
std::vector<unsigned char> encodeOgg(const std::vector<float>& samples, float quality = kOggQuality);
void writeOgg(const std::filesystem::path& path, const std::vector<float>& samples, float quality = kOggQuality);

}  // namespace sfx
