/*
 * Tests the sound tool from recipe text to finished clip. Most tests wrap a JSON fragment in a
 * one-sound bank, parse it, render it to float samples and then measure the clip: its length,
 * peak, zero crossings or steps between neighbouring samples. Two more take the samples on through
 * the WAV and Ogg writers and read the bytes back. Malformed recipes have to end in a RecipeError
 * whose text names the place and the cause. The last fixture loads the real sounds.json through
 * the LOCKUP_CONTENT environment variable, so those tests depend on content as well as code.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "tools/sfx/sfx.h"

namespace {

// Takes the body of a single sound and supplies the surrounding document, naming the sound "s".
// The size check is an EXPECT because gtest's ASSERT macros need a void function; with an empty
// bank, at(0) then throws instead of reading out of bounds.
sfx::Sound onlySound(const std::string& body) {
  const sfx::SoundBank bank = sfx::parseSounds(R"({"sounds": {"s": )" + body + "}}", "test.json");
  EXPECT_EQ(bank.sounds.size(), 1u);
  return bank.sounds.at(0);
}

// Returns 0 for an empty clip. A NaN sample is passed over, because std::max keeps its first
// argument when the comparison is false, so a peak check alone does not prove that the samples are
// finite.
float peakOf(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::abs(v));
  return p;
}

// Looks only at neighbours inside the clip. The jump from the last sample back to the first is
// left out, which lets the loop tests compare that join with the result.
float largestStep(const std::vector<float>& s) {
  float m = 0;
  for (size_t i = 1; i < s.size(); ++i) m = std::max(m, std::abs(s[i] - s[i - 1]));
  return m;
}

// The expected count is in samples at 44100 Hz, so 0.25 s is 11025.
struct LengthCase {
  const char* name;
  std::string recipe;
  size_t samples;
};

// gtest finds this overload by argument-dependent lookup and prints the short name in failure
// messages instead of the struct's contents.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class SfxClipLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SfxClipLength, MatchesTheRecipe) {
  const std::vector<float> s = sfx::render(onlySound(GetParam().recipe));
  EXPECT_EQ(s.size(), GetParam().samples);
}

// Worked lengths: three repeats of 0.1 s starting at 0, 0.2 and 0.4 s end at 0.5 s, or 22050
// samples. In the loop case two beats at 60 bpm give 2 s, or 88200 samples, although a gate of 3
// holds the note for 3 s; a loop's length comes from its beats, not from its tail.
INSTANTIATE_TEST_SUITE_P(
    Cases, SfxClipLength,
    ::testing::Values(
        LengthCase{"tone", R"({"layers": [{"freq": 440, "length": 0.25}]})", 11025},
        LengthCase{"sound_length_wins", R"({"length": 0.5, "layers": [{"freq": 440, "length": 0.1}]})", 22050},
        LengthCase{"tone_takes_sound_length", R"({"length": 0.3, "layers": [{"freq": 440}]})", 13230},
        LengthCase{"delayed_layer", R"({"layers": [{"freq": 440, "length": 0.1}, {"freq": 220, "start": 0.2, "length": 0.1}]})", 13230},
        // Two beats at 120 bpm; the last note dies away inside the second beat.
        LengthCase{"notes", R"({"tempo": 120, "layers": [{"notes": "C4:1 D4:1"}]})", 44100},
        // A held last note rings out past its beat: 0.5 s start + 0.9 * 0.5 s hold + 0.3 s release.
        LengthCase{"release_tail", R"({"tempo": 120, "layers": [{"notes": "C4:1 D4:1", "gate": 0.9, "env": {"release": 0.3}}]})", 55125},
        LengthCase{"repeats", R"({"layers": [{"freq": 440, "length": 0.1, "repeat": {"count": 3, "every": 0.2}}]})", 22050},
        LengthCase{"loop_ends_with_its_bar", R"({"loop": true, "tempo": 60, "layers": [{"notes": "C4:1 -:1", "gate": 3}]})", 88200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sfx, NormalisesToThePeakAndStaysInRange) {
  for (double db : {-3.0, -6.0, -12.0}) {
    // Volumes above 1 and a drive of 4 push the mix hard, so the peak can match only if the level
    // is set after the layers are summed.
    const std::vector<float> s = sfx::render(onlySound(
        R"({"peak_db": )" + std::to_string(db) +
        R"(, "layers": [{"wave": "saw", "freq": 110, "length": 0.4, "volume": 3, "drive": 4},
                       {"wave": "noise", "length": 0.4, "volume": 2}, {"wave": "square", "freq": "A5", "length": 0.4}]})"));
    SCOPED_TRACE(db);
    // Decibels to amplitude: -6 dB gives 10^(-0.3), about 0.501, and -12 dB about 0.251.
    EXPECT_NEAR(peakOf(s), std::pow(10.0, db / 20), 1e-4);
    // Needed beside the peak check, since peakOf skips NaN.
    for (float v : s) ASSERT_TRUE(std::isfinite(v));
  }
}

// The hz field is the expected number of rising crossings, which equals the frequency only because
// these clips last one second.
struct PitchCase {
  const char* name;
  std::string layer;
  double hz;
};

void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.name; }

class SfxPitch : public ::testing::TestWithParam<PitchCase> {};

// Rising zero crossings over one second count the cycles.
TEST_P(SfxPitch, PlaysTheRequestedFrequency) {
  const std::vector<float> s = sfx::render(onlySound(R"({"layers": [)" + GetParam().layer + "]}"));
  int rising = 0;
  // A sample exactly at zero counts once, as the arrival and not as the next departure. A rise on
  // the very first sample has no predecessor and is missed, one reason for the tolerance of 2.
  for (size_t i = 1; i < s.size(); ++i) rising += s[i - 1] < 0 && s[i] >= 0;
  EXPECT_NEAR(rising, GetParam().hz, 2);
}

// Transposing A4 by -12 semitones halves 440 to 220 Hz. The sequence plays half a second of each
// note, 220 + 440 = 660 crossings, and its zero release keeps a tail from adding more.
INSTANTIATE_TEST_SUITE_P(
    Waves, SfxPitch,
    ::testing::Values(PitchCase{"sine_hz", R"({"wave": "sine", "freq": 440, "length": 1})", 440},
                      PitchCase{"square_note", R"({"wave": "square", "freq": "A3", "length": 1})", 220},
                      PitchCase{"saw_sharp", R"({"wave": "saw", "freq": "C#5", "length": 1})", 554.37},
                      PitchCase{"triangle_flat", R"({"wave": "triangle", "freq": "Bb2", "length": 1})", 116.54},
                      PitchCase{"transposed", R"({"wave": "sine", "freq": "A4", "transpose": -12, "length": 1})", 220},
                      PitchCase{"sequence", R"({"wave": "sine", "notes": "A4:1 A5:1", "tempo": 120, "gate": 1, "env": {"release": 0}})",
                                0.5 * 440 + 0.5 * 880},
                      // An exponential sweep from 200 to 800 Hz averages (800 - 200) / ln 4 Hz.
                      PitchCase{"sweep", R"({"wave": "sine", "freq": [200, 800], "length": 1, "env": {"release": 0}})", 600 / std::log(4.0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sfx, LowpassSmoothsAndHighpassRoughensNoise) {
  // Noise through a lowpass moves much less from sample to sample than through a highpass.
  auto roughness = [](const std::string& type) {
    // The measure is the mean absolute step between samples; both clips have the same length and
    // differ only in filter type.
    const std::vector<float> s = sfx::render(onlySound(
        R"({"layers": [{"wave": "noise", "length": 0.5, "filter": {"type": ")" + type + R"(", "cutoff": 800}}]})"));
    double sum = 0;
    for (size_t i = 1; i < s.size(); ++i) sum += std::abs(s[i] - s[i - 1]);
    return sum / static_cast<double>(s.size());
  };
  EXPECT_LT(roughness("lowpass") * 4, roughness("highpass"));
}

// The attack of 0.0001 s is about 4 samples and the release is 0, so the recipe itself asks for
// almost no fade. The last sample must still be exactly zero.
TEST(Sfx, OneShotsStartAndEndAtRest) {
  const std::vector<float> s =
      sfx::render(onlySound(R"({"layers": [{"wave": "square", "freq": 300, "length": 0.2, "env": {"attack": 0.0001, "release": 0}}]})"));
  EXPECT_EQ(s.back(), 0.f);
  EXPECT_LT(std::abs(s.front()), 0.05f);
}

// A note held across the end of a loop, under a resonant filter: the join must be as smooth
// as the waveform itself, which it is only if the tail wraps round and the filter state carries over.
TEST(Sfx, LoopEndsJoinWithoutAClick) {
  // The loop is two beats of 0.5 s. A3 starts at 0.5 s and is held for 0.75 s, so its last 0.25 s
  // runs past the end; E4 is held for 0.8 s and then released over 0.2 s.
  const std::vector<float> s = sfx::render(onlySound(R"({"loop": true, "tempo": 120, "layers": [
      {"wave": "saw", "notes": "-:1 A3:1", "gate": 1.5, "filter": {"type": "lowpass", "cutoff": 900, "q": 4}},
      {"wave": "sine", "notes": "C4:1 E4:1", "gate": 1.6, "env": {"attack": 0.05, "release": 0.2}}]})"));
  ASSERT_EQ(s.size(), 44100u);
  const float join = std::abs(s.front() - s.back());
  // RMS of the last 441 samples, or 10 ms. Without this check a clip that had faded to silence
  // would pass the join tests trivially.
  double tail = 0;
  for (size_t i = s.size() - 441; i < s.size(); ++i) tail += s[i] * s[i];
  EXPECT_GT(std::sqrt(tail / 441), 0.1) << "the fixture should still be sounding at the loop point";
  EXPECT_LE(join, largestStep(s) * 1.05f);
  // An absolute cap as well, because a jump elsewhere in the clip would raise the relative limit
  // above.
  EXPECT_LT(join, 0.08f);
}

TEST(Sfx, WavHasTheRightHeaderAndSamples) {
  const std::vector<float> s = sfx::render(onlySound(R"({"layers": [{"freq": 440, "length": 0.01}]})"));
  // The process id keeps test processes running at the same time from sharing one file.
  const auto path = std::filesystem::temp_directory_path() / ("lockup_sfx_test_" + std::to_string(::getpid()) + ".wav");
  sfx::writeWav(path, s);
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  // Must be fatal, since the readers below index without bounds checks. Here 441 samples make 44 +
  // 882 = 926 bytes, and the RIFF size field holds 918.
  ASSERT_EQ(b.size(), 44 + s.size() * 2);
  // Little-endian reads. The top byte is widened to unsigned before the shift so that a value of
  // 128 or more does not land in an int's sign bit.
  auto u32 = [&](size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24; };
  auto u16 = [&](size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1);       // PCM
  EXPECT_EQ(u16(22), 1);       // mono
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(u32(40), s.size() * 2);
  const std::vector<std::int16_t> pcm = sfx::toPcm16(s);
  // The cast back to signed restores negative samples: bytes FF FF read as 65535 and become -1.
  for (size_t i = 0; i < pcm.size(); ++i) ASSERT_EQ(static_cast<std::int16_t>(u16(44 + i * 2)), pcm[i]);
}

// The shipped clips: Ogg Vorbis that decodes to the rendered clip's length, level and pitch.
TEST(Sfx, OggDecodesToTheSameClipInAFractionOfTheBytes) {
  const std::vector<float> s = sfx::render(onlySound(R"({"layers": [{"freq": 440, "length": 0.5}]})"));
  const std::vector<unsigned char> ogg = sfx::encodeOgg(s);
  ASSERT_GT(ogg.size(), 4u);
  EXPECT_EQ(std::string(ogg.begin(), ogg.begin() + 4), "OggS");
  // For 22050 samples the 16-bit data would take 44100 bytes, so the limit is a fifth of that,
  // 8820 bytes.
  EXPECT_LT(ogg.size(), s.size() * 2 / 5) << "well under the 16-bit WAV's size";
  int channels = 0, rate = 0;
  short* pcm = nullptr;
  // Returns the samples per channel, or a negative number on failure. The decoder allocates the
  // buffer and the caller releases it with free.
  const int frames = stb_vorbis_decode_memory(ogg.data(), static_cast<int>(ogg.size()), &channels, &rate, &pcm);
  ASSERT_GT(frames, 0);
  ASSERT_NE(pcm, nullptr);
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(rate, sfx::kSampleRate);
  EXPECT_EQ(static_cast<size_t>(frames), s.size()) << "not a sample more or less";
  std::vector<float> decoded(static_cast<size_t>(frames));
  for (size_t i = 0; i < decoded.size(); ++i) decoded[i] = pcm[i] / 32768.f;
  std::free(pcm);
  // Vorbis is lossy, so level and pitch are compared with a tolerance, while the length above must
  // match exactly.
  EXPECT_NEAR(peakOf(decoded), peakOf(s), 0.05f);
  // The same pitch: as many rising zero crossings (440 in a second).
  auto rises = [](const std::vector<float>& v) {
    int n = 0;
    for (size_t i = 1; i < v.size(); ++i) n += v[i - 1] < 0 && v[i] >= 0;
    return n;
  };
  EXPECT_NEAR(rises(decoded), rises(s), 2);
  EXPECT_NEAR(rises(s), 220, 2);
}

// Both where and reason are substrings that must appear in the error message.
struct BadSound {
  const char* name;
  std::string json;
  std::string where;
  std::string reason;
};

void PrintTo(const BadSound& c, std::ostream* os) { *os << c.name; }

class SfxMalformedSound : public ::testing::TestWithParam<BadSound> {};

TEST_P(SfxMalformedSound, NamesFileSoundAndReason) {
  const BadSound& c = GetParam();
  try {
    // Parsing and rendering share the try block, so a recipe may be rejected at either stage. An
    // exception of another type is not caught here and fails the test.
    for (const sfx::Sound& s : sfx::parseSounds(c.json, "content/Audio/sounds.json").sounds) sfx::render(s);
    FAIL() << "accepted a malformed recipe";
  } catch (const sfx::RecipeError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find(c.where), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
  }
}

// Puts a valid sound "ok" ahead of the broken one, so the message has to single out the right
// entry.
std::string sound(const std::string& name, const std::string& body) {
  return R"({"sounds": {"ok": {"layers": [{"freq": 440, "length": 0.1}]}, ")" + name + "\": " + body + "}}";
}

// The first two cases break the document itself and so bypass the helper. Layers are numbered from
// 1 in messages: the bad note in the second layer is reported as "layer 2".
INSTANTIATE_TEST_SUITE_P(
    Cases, SfxMalformedSound,
    ::testing::Values(
        BadSound{"bad_json", R"({"sounds": )", "content/Audio/sounds.json", "not valid JSON"},
        BadSound{"no_sounds", R"({"sounds": {}})", "content/Audio/sounds.json", "'sounds' must be a non-empty object"},
        BadSound{"unknown_wave", sound("coin", R"({"layers": [{"wave": "sinus", "freq": 440, "length": 0.1}]})"),
                 "content/Audio/sounds.json: sound 'coin': layer 1", "unknown wave 'sinus'"},
        BadSound{"typo_key", sound("coin", R"({"layers": [{"freq": 440, "lenght": 0.1}]})"), "sound 'coin': layer 1", "unknown key 'lenght'"},
        BadSound{"bad_note", sound("win", R"({"layers": [{"freq": 440, "length": 0.1}, {"notes": "C5:1 H4:1"}]})"),
                 "sound 'win': layer 2", "bad note 'H4:1'"},
        BadSound{"note_without_length", sound("win", R"({"layers": [{"notes": "C5"}]})"), "sound 'win': layer 1", "needs a length"},
        BadSound{"bad_beats", sound("win", R"({"layers": [{"notes": "C5:1/0"}]})"), "sound 'win': layer 1", "bad length in note 'C5:1/0'"},
        BadSound{"only_rests", sound("win", R"({"layers": [{"notes": "-:1 -:2"}]})"), "sound 'win': layer 1", "plays nothing"},
        BadSound{"tone_without_length", sound("hit", R"({"layers": [{"freq": 100}]})"), "sound 'hit': layer 1", "needs a 'length'"},
        BadSound{"bad_filter", sound("hit", R"({"layers": [{"freq": 100, "length": 0.1, "filter": {"type": "comb", "cutoff": 500}}]})"),
                 "sound 'hit': layer 1: filter", "unknown type 'comb'"},
        BadSound{"cutoff_range", sound("hit", R"({"layers": [{"freq": 100, "length": 0.1, "filter": {"type": "lowpass", "cutoff": 0}}]})"),
                 "sound 'hit': layer 1: filter", "'cutoff' must be between"},
        BadSound{"no_layers", sound("hit", R"({"length": 1})"), "sound 'hit'", "'layers' must be a non-empty list"},
        BadSound{"path_name", sound("../evil", R"({"layers": [{"freq": 100, "length": 0.1}]})"), "sound '../evil'", "plain file name"},
        BadSound{"silent", sound("mute", R"({"layers": [{"freq": 100, "length": 0.1, "volume": 0}]})"), "sound 'mute'", "renders silence"},
        BadSound{"loud_peak", sound("mute", R"({"peak_db": 3, "layers": [{"freq": 100, "length": 0.1}]})"), "sound 'mute'", "'peak_db' must be between"}),
    [](const auto& info) { return std::string(info.param.name); });

class SfxContent : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests do not run on an empty bank.
  void SetUp() override {
    const char* root = std::getenv("LOCKUP_CONTENT");
    ASSERT_NE(root, nullptr) << "LOCKUP_CONTENT is not set";
    bank = sfx::loadSounds(std::filesystem::path(root) / "Audio" / "sounds.json");
  }
  // The pointer refers into bank and stays valid only while bank is unchanged; an unknown name
  // gives nullptr.
  const sfx::Sound* find(const std::string& name) const {
    for (const sfx::Sound& s : bank.sounds)
      if (s.name == name) return &s;
    return nullptr;
  }
  sfx::SoundBank bank;
};

TEST_F(SfxContent, EveryClipIsShortInRangeAndLoopsJoin) {
  for (const sfx::Sound& s : bank.sounds) {
    SCOPED_TRACE(s.name);
    const std::vector<float> samples = sfx::render(s);
    EXPECT_LE(samples.size(), static_cast<size_t>(16.5 * sfx::kSampleRate));
    // The band from 0.3 to 0.75 is roughly -10.5 to -2.5 dB, so a shipped sound with a peak of -12
    // dB would fail.
    EXPECT_LE(peakOf(samples), 0.75f);
    EXPECT_GT(peakOf(samples), 0.3f);
    if (s.loop) {
      EXPECT_LE(std::abs(samples.front() - samples.back()), largestStep(samples));
    }
  }
}

TEST_F(SfxContent, LoopingSoundsAreMarkedAsLoops) {
  // Names are matched exactly, so renaming one of these sounds in the content fails the lookup
  // before the loop flag is read.
  for (const char* name : {"BGM loop", "14_JiaoBu04", "jiao-01"}) {
    const sfx::Sound* s = find(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_TRUE(s->loop) << name;
  }
}

}  // namespace
