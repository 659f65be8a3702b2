/*
 * Checks how clips are read from bytes and files. WAV bytes built by the fixture go straight to
 * ParseWav, for the decoded samples and for the reason given when a file is refused. Further tests
 * go through Resources, to see a bad file reported in the log, and through LoadClip and Mixer, to
 * see that Ogg clips stay compressed until they are needed. Tests of generated clips are skipped
 * where those clips are not found.
 */
#include <gtest/gtest.h>

#include "engine/audio/clip.h"
#include "engine/audio/mixer.h"
#include "engine/audio/module.h"
#include "engine/content/tests/fixtures.h"
#include "engine/core/setup.h"
#include "wav_fixture.h"

namespace engine::testing {
namespace {

TEST(Wav, Mono16BitDecodesToFloats) {
  AudioClip clip;
  std::string error;
  // Samples are divided by 32768: 16384 gives 0.5 and -32768 exactly -1, but 32767 falls just
  // short of 1, hence the looser check below.
  ASSERT_TRUE(ParseWav(Wav16({.rate = 22050}, {0, 16384, -32768, 32767}), clip, error)) << error;
  EXPECT_EQ(clip.channels, 1);
  EXPECT_EQ(clip.sampleRate, 22050);
  ASSERT_EQ(clip.frames(), 4u);
  EXPECT_FLOAT_EQ(clip.samples[0], 0.0f);
  EXPECT_FLOAT_EQ(clip.samples[1], 0.5f);
  EXPECT_FLOAT_EQ(clip.samples[2], -1.0f);
  EXPECT_NEAR(clip.samples[3], 1.0f, 1e-4);
  EXPECT_DOUBLE_EQ(clip.length(), 4.0 / 22050);
}

TEST(Wav, Stereo8BitIsUnsignedAndInterleaved) {
  AudioClip clip;
  std::string error;
  // 8-bit samples are centred on 128 and scaled by it: (255 - 128) / 128 = 127 / 128, (0 - 128) /
  // 128 = -1 and (192 - 128) / 128 = 0.5.
  std::string pcm = {char(128), char(255), char(0), char(192)};
  ASSERT_TRUE(ParseWav(Riff(FmtChunk({.channels = 2, .rate = 8000, .bits = 8}) + Chunk("data", pcm)), clip, error))
      << error;
  EXPECT_EQ(clip.channels, 2);
  ASSERT_EQ(clip.frames(), 2u);
  EXPECT_FLOAT_EQ(clip.samples[0], 0.0f);           // left, frame 0
  EXPECT_FLOAT_EQ(clip.samples[1], 127.0f / 128);   // right, frame 0
  EXPECT_FLOAT_EQ(clip.samples[2], -1.0f);          // left, frame 1
  EXPECT_FLOAT_EQ(clip.samples[3], 0.5f);           // right, frame 1
  EXPECT_DOUBLE_EQ(clip.length(), 2.0 / 8000);
}

TEST(Wav, SkipsOtherChunksIncludingOddSizedOnes) {
  AudioClip clip;
  std::string error;
  // "abc" is 3 bytes long, so a pad byte follows it. A parser that moved on by the size alone
  // would read the fmt header one byte off.
  std::string file = Riff(Chunk("LIST", "abc") + FmtChunk({}) + Chunk("fact", "1234") + Chunk("data", Pcm16({100, -100})));
  ASSERT_TRUE(ParseWav(file, clip, error)) << error;
  ASSERT_EQ(clip.frames(), 2u);
  EXPECT_FLOAT_EQ(clip.samples[1], -100.0f / 32768);
}

TEST(Wav, MalformedFilesGiveTheReason) {
  // 52 bytes: a 12-byte RIFF header, 24 for fmt, 8 for the data header and 8 of samples. Dropping
  // 3 cuts into the samples, and keeping 16 stops halfway through the fmt header.
  const std::string good = Wav16({}, {1, 2, 3, 4});
  // Each case aims at one fault. The 3-channel data is one whole frame and the 3-byte blocks
  // divide 6 bytes evenly, so no partial frame gets in the way. Literals with embedded zero bytes
  // carry an explicit length, or the string would end at the first zero.
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"truncated data", good.substr(0, good.size() - 3), "cut short"},
      {"empty file", "", "not a RIFF file"},
      {"other RIFF", std::string("RIFF\x04\0\0\0AVI ", 12), "not WAVE"},
      {"no fmt", Riff(Chunk("data", Pcm16({1, 2}))), "fmt chunk"},
      {"no data", Riff(FmtChunk({})), "no data chunk"},
      {"short fmt", Riff(Chunk("fmt ", "12345678") + Chunk("data", "ab")), "too short"},
      {"three channels", Riff(FmtChunk({.channels = 3}) + Chunk("data", Pcm16({1, 2, 3}))), "3 channels"},
      {"12-bit", Riff(FmtChunk({.bits = 12, .blockAlign = 2}) + Chunk("data", Pcm16({1}))), "12-bit"},
      {"compressed", Riff(FmtChunk({.format = 2}) + Chunk("data", Pcm16({1}))), "sample format 2"},
      {"bad block size", Riff(FmtChunk({.blockAlign = 3}) + Chunk("data", Pcm16({1, 2, 3}))), "block size 3"},
      {"odd byte count", Riff(FmtChunk({}) + Chunk("data", "abc")), "inside a sample frame"},
      {"zero rate", Riff(FmtChunk({.rate = 0}) + Chunk("data", Pcm16({1}))), "sample rate 0"},
      {"cut inside a header", good.substr(0, 16), "inside a chunk header"},
      {"chunk past end", good.substr(0, 12) + std::string("LIST\xff\0\0\0ab", 10), "runs past the end"},
  };
  for (const Case& c : cases) {
    AudioClip clip;
    std::string error;
    EXPECT_FALSE(ParseWav(c.bytes, clip, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(Wav, ResourcesLoadClipsAndReportBadFilesWithPathAndReason) {
  TempDir dir;
  dir.Write("Audio/beep.wav", ConstantWav(44100, 441, 1000));
  std::string cut = ConstantWav(44100, 441, 1000);
  // Half of 926 bytes keeps the 44 bytes of headers whole and cuts the samples, so the data chunk
  // is what fails.
  dir.Write("Audio/cut.wav", cut.substr(0, cut.size() / 2));
  Engine engine;
  InstallContent(engine, {dir.path()});
  // Adds the .wav loader to the Resources that InstallContent set up, so it has to come second.
  InstallAudio(engine, EngineSetup{});
  Resources& res = engine.Get<Resources>();

  auto clip = res.Load<AudioClip>("Audio/beep");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name, "beep");
  EXPECT_NEAR(clip->length(), 0.01, 1e-9);

  LogCapture log;
  EXPECT_FALSE(res.Load<AudioClip>("Audio/cut"));
  // One line must carry both the file and the reason, with nothing else logged for the failure.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("cut.wav"), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("cut short"), std::string::npos) << log.lines[0];
}

}  // namespace
}  // namespace engine::testing

#ifndef LOCKUP_GENERATED_DIR
#define LOCKUP_GENERATED_DIR ""
#endif

namespace engine::testing {
namespace {

TEST(Ogg, ANonVorbisStreamIsRefusedWithAReason) {
  AudioClip clip;
  std::string error;
  // Nothing at all, an Ogg page marker with only zeros after it, and a valid file of another
  // format.
  for (std::string bytes : {std::string(), std::string("OggS") + std::string(60, '\0'), ConstantWav(44100, 441, 1000)}) {
    // Without this, the message from the previous round could satisfy the check.
    error.clear();
    EXPECT_FALSE(ParseOgg(bytes, clip, error));
    EXPECT_NE(error.find("Ogg Vorbis"), std::string::npos) << error;
  }
}

// The clips the build synthesises must all load.
TEST(Wav, GeneratedClipsLoad) {
  std::filesystem::path dir = std::filesystem::path(LOCKUP_GENERATED_DIR) / "Audio";
  std::error_code ec;
  // With an error code, a missing folder returns false instead of throwing, so the test is
  // skipped.
  if (!std::filesystem::is_directory(dir, ec)) GTEST_SKIP() << "no generated clips in " << dir;
  int clips = 0, oggs = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".ogg" && entry.path().extension() != ".wav") continue;
    std::string error;
    auto clip = LoadClip(entry.path(), error);
    ASSERT_TRUE(clip) << entry.path() << ": " << error;
    EXPECT_GT(clip->length(), 0.0) << entry.path();
    ++clips;
    if (entry.path().extension() != ".ogg") continue;
    ++oggs;
    // Kept compressed until it plays: decoding gives exactly the announced length.
    EXPECT_FALSE(clip->decoded()) << entry.path();
    EXPECT_TRUE(clip->samples.empty());
    // Taken while still compressed, to compare the announced length with what Decode produces.
    const size_t frames = clip->frames();
    ASSERT_TRUE(clip->Decode()) << entry.path();
    EXPECT_TRUE(clip->decoded());
    EXPECT_EQ(clip->frames(), frames) << entry.path();
    EXPECT_EQ(clip->samples.size(), frames * size_t(clip->channels));
  }
  // A folder that exists but holds no clips fails here rather than passing unchecked.
  EXPECT_GT(clips, 0);
  EXPECT_EQ(oggs, clips) << "the build ships its clips as Ogg Vorbis";
}

// A compressed clip is decoded when it starts on a mixer that makes sound, and not before.
TEST(Ogg, DecodedWhenItFirstPlaysWithSound) {
  std::filesystem::path file = std::filesystem::path(LOCKUP_GENERATED_DIR) / "Audio" / "button.ogg";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) GTEST_SKIP() << "no generated clip " << file;
  std::string error;
  // Shared as const, so the decoding that Start sets off has to work on a const clip.
  std::shared_ptr<const AudioClip> clip = LoadClip(file, error);
  ASSERT_TRUE(clip) << error;
  Mixer silent(44100);
  // The silent mixer must go first and be silenced before Start: both mixers share this clip, and
  // once the loud one has decoded it the check for compressed data could not hold.
  silent.SetMakesSound(false);
  EXPECT_TRUE(silent.Start(clip, {}).valid());
  EXPECT_FALSE(clip->decoded()) << "the silent device plays it on in time without samples";
  Mixer loud(44100);
  EXPECT_TRUE(loud.Start(clip, {}).valid());
  EXPECT_TRUE(clip->decoded());
  EXPECT_EQ(clip->samples.size(), clip->frames() * size_t(clip->channels));
}

}  // namespace
}  // namespace engine::testing
