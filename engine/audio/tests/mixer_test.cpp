/*
 * Plays short synthetic clips through a Mixer and checks the stereo output, voice states and
 * positions. Clips and mixers mostly run at 1000 Hz, so at pitch 1 an output frame is one clip
 * frame and one millisecond. Tests start a voice, move it on with Mix or Advance, then query it by
 * handle. The last test runs Mix on a second thread while the first one starts, changes and
 * collects voices.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/audio/mixer.h"

namespace engine {
namespace {

// Samples are interleaved, so a stereo clip needs frames * 2 of them.
std::shared_ptr<AudioClip> Constant(float value, size_t frames, int rate = 1000, int channels = 1) {
  auto c = std::make_shared<AudioClip>();
  c->sampleRate = rate;
  c->channels = channels;
  c->samples.assign(frames * size_t(channels), value);
  return c;
}

// Sample i holds i / 1000: shows which clip frame was heard.
std::shared_ptr<AudioClip> Ramp(size_t frames, int rate = 1000) {
  auto c = Constant(0, frames, rate);
  for (size_t i = 0; i < frames; ++i) c->samples[i] = float(i) / 1000.0f;
  return c;
}

// The buffer starts at 99, far outside the output range, so samples the mixer leaves unwritten or
// merely adds to show up. Frame i is out[2 * i] on the left and out[2 * i + 1] on the right.
std::vector<float> Mix(Mixer& m, int frames) {
  std::vector<float> out(2 * size_t(frames), 99.0f);
  m.Mix(out.data(), frames);
  return out;
}

TEST(Mixer, VoicesSum) {
  Mixer m(1000);
  m.Start(Constant(0.25f, 100), {});
  m.Start(Constant(0.5f, 100), {.gain = 0.5f});
  auto out = Mix(m, 10);
  // 0.25 + 0.5 * 0.5 = 0.5 on both sides: a mono clip reaches left and right at full level.
  for (float s : out) EXPECT_FLOAT_EQ(s, 0.5f);
}

TEST(Mixer, SuspendedIsSilentAndHoldsEveryVoiceWhereItWas) {
  Mixer m(1000);
  VoiceHandle v = m.Start(Ramp(100), {});
  Mix(m, 10);
  m.SetSuspended(true);
  for (float s : Mix(m, 20)) EXPECT_EQ(s, 0.0f);
  m.Advance(30);  // the silent device moving on
  // Only the 10 frames mixed before the suspension count: 10 / 1000 = 0.01 s. Neither the 20 mixed
  // nor the 30 advanced since then move the voice.
  EXPECT_NEAR(m.Position(v), 0.01, 1e-9);
  EXPECT_EQ(m.State(v), VoiceState::Playing);
  m.SetSuspended(false);
  auto out = Mix(m, 1);
  EXPECT_FLOAT_EQ(out[0], 0.010f) << "goes on with frame 10";
}

TEST(Mixer, SilenceWhenNothingPlays) {
  Mixer m(1000);
  for (float s : Mix(m, 8)) EXPECT_EQ(s, 0.0f);
}

TEST(Mixer, ClampsAfterMasterGain) {
  // Third case: (0.8 + 0.7) * 0.5 = 0.75, where clamping the sum to 1 first would give 0.5.
  struct Case {
    float a, b, master, expected;
  } cases[] = {
      {0.8f, 0.7f, 1.0f, 1.0f},
      {-0.8f, -0.7f, 1.0f, -1.0f},
      {0.8f, 0.7f, 0.5f, 0.75f},  // scaled before the clamp, not after
      {0.8f, 0.7f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    Mixer m(1000);
    m.SetMasterGain(c.master);
    m.Start(Constant(c.a, 50), {});
    m.Start(Constant(c.b, 50), {});
    auto out = Mix(m, 4);
    for (float s : out) EXPECT_FLOAT_EQ(s, c.expected) << c.a << " + " << c.b << " at " << c.master;
  }
}

TEST(Mixer, StereoClipKeepsItsChannels) {
  Mixer m(1000);
  auto clip = Constant(0, 10, 1000, 2);
  for (size_t i = 0; i < 10; ++i) {
    clip->samples[2 * i] = 0.2f;
    clip->samples[2 * i + 1] = -0.4f;
  }
  m.Start(clip, {});
  auto out = Mix(m, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(out[2 * i], 0.2f);
    EXPECT_FLOAT_EQ(out[2 * i + 1], -0.4f);
  }
}

TEST(Mixer, OneShotEndsAndFreesItsVoice) {
  Mixer m(1000);
  VoiceHandle h = m.Start(Constant(0.5f, 100), {});
  Mix(m, 64);
  EXPECT_EQ(m.State(h), VoiceState::Playing);
  EXPECT_DOUBLE_EQ(m.Position(h), 0.064);
  // 64 of 100 clip frames are used, so output frames 0 to 35 play clip frames 64 to 99 and the
  // rest must be silent.
  auto out = Mix(m, 64);
  EXPECT_FLOAT_EQ(out[2 * 35], 0.5f);  // clip frame 99
  for (int i = 36; i < 64; ++i) EXPECT_EQ(out[2 * i], 0.0f) << i;
  EXPECT_EQ(m.State(h), VoiceState::Free);
  // A handle whose voice has been freed reads position 0, not the place where the clip ended.
  EXPECT_EQ(m.Position(h), 0.0);
  EXPECT_EQ(m.busyVoices(), 0);
}

TEST(Mixer, ClipEndingExactlyAtTheBufferEndIsFinished) {
  Mixer m(1000);
  VoiceHandle h = m.Start(Constant(0.5f, 100), {});
  // Uses up exactly 100 of 100 frames; the voice must be freed in this mix, not at the start of
  // the next.
  Mix(m, 100);
  EXPECT_EQ(m.State(h), VoiceState::Free);
}

TEST(Mixer, LoopWrapsThePosition) {
  Mixer m(1000);
  VoiceHandle h = m.Start(Ramp(100), {.loop = true});
  auto out = Mix(m, 250);
  EXPECT_EQ(m.State(h), VoiceState::Playing);
  // 250 frames are two full loops of 100 and 50 more, which is 0.050 s. Output frame 201 is
  // likewise clip frame 1.
  EXPECT_NEAR(m.Position(h), 0.050, 1e-9);
  EXPECT_FLOAT_EQ(out[2 * 99], 0.099f);
  EXPECT_FLOAT_EQ(out[2 * 100], 0.0f);  // back at clip frame 0
  EXPECT_FLOAT_EQ(out[2 * 201], 0.001f);
}

TEST(Mixer, ResamplesToTheDeviceRateWithInterpolation) {
  Mixer m(2000);  // the clip is at 1000 Hz: each clip frame lasts two output frames
  VoiceHandle h = m.Start(Ramp(10), {});
  auto out = Mix(m, 6);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[2], 0.0005f);  // halfway between frames 0 and 1
  EXPECT_FLOAT_EQ(out[4], 0.001f);
  // Positions are in clip time: 6 output frames at half a clip frame each make 3 clip frames, 3 /
  // 1000 s.
  EXPECT_NEAR(m.Position(h), 0.003, 1e-12);
  Mix(m, 14);
  EXPECT_EQ(m.State(h), VoiceState::Free);  // 10 clip frames take 20 output frames
}

TEST(Mixer, PitchChangesSpeed) {
  // framesToEnd is 100 / pitch. Checking one frame earlier too catches a voice that ends too soon:
  // at pitch 2, 49 frames only reach clip frame 98.
  struct Case {
    float pitch;
    int framesToEnd;
  } cases[] = {{2.0f, 50}, {0.5f, 200}, {1.0f, 100}};
  for (const Case& c : cases) {
    Mixer m(1000);
    VoiceHandle h = m.Start(Constant(0.1f, 100), {.pitch = c.pitch});
    Mix(m, c.framesToEnd - 1);
    EXPECT_EQ(m.State(h), VoiceState::Playing) << c.pitch;
    Mix(m, 1);
    EXPECT_EQ(m.State(h), VoiceState::Free) << c.pitch;
  }
}

TEST(Mixer, StealsTheOldestNonLoopingVoice) {
  // Three voices, so the fourth start has to take one over.
  Mixer m(1000, 3);
  VoiceHandle a = m.Start(Constant(0.1f, 1000), {});
  VoiceHandle music = m.Start(Constant(0.1f, 1000), {.loop = true});
  VoiceHandle b = m.Start(Constant(0.1f, 1000), {});
  VoiceHandle c = m.Start(Constant(0.1f, 1000), {});
  ASSERT_TRUE(c.valid());
  EXPECT_EQ(m.State(a), VoiceState::Free);  // oldest one-shot, taken over
  EXPECT_EQ(m.State(music), VoiceState::Playing);
  EXPECT_EQ(m.State(b), VoiceState::Playing);
  EXPECT_EQ(m.State(c), VoiceState::Playing);
  // The slot index is reused, so the index alone can't tell the old sound from the new one.
  EXPECT_EQ(c.index, a.index);
  EXPECT_EQ(m.stolen(), 1u);
  // The stale handle does not reach the new sound.
  m.Stop(a);
  EXPECT_EQ(m.State(c), VoiceState::Playing);

  // The music is now the oldest voice but loops, so the next oldest, b, gives way.
  VoiceHandle d = m.Start(Constant(0.1f, 1000), {});
  EXPECT_EQ(m.State(b), VoiceState::Free);
  EXPECT_EQ(d.index, b.index);
}

TEST(Mixer, DropsANewSoundWhenEveryVoiceLoops) {
  Mixer m(1000, 2);
  VoiceHandle x = m.Start(Constant(0.1f, 10), {.loop = true});
  VoiceHandle y = m.Start(Constant(0.1f, 10), {.loop = true});
  // With no one-shot to take over, the start is refused: the handle is invalid and the drop is
  // counted.
  VoiceHandle z = m.Start(Constant(0.1f, 10), {});
  EXPECT_FALSE(z.valid());
  EXPECT_EQ(m.dropped(), 1u);
  EXPECT_EQ(m.State(x), VoiceState::Playing);
  EXPECT_EQ(m.State(y), VoiceState::Playing);
}

TEST(Mixer, HeldVoicesWaitForRelease) {
  Mixer m(1000);
  // The last two arguments are the start position in seconds and whether the voice is held. A held
  // voice is silent and stays at its start until Release.
  VoiceHandle h = m.Start(Constant(0.5f, 100), {}, 0, true);
  EXPECT_EQ(m.State(h), VoiceState::Held);
  for (float s : Mix(m, 10)) EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(m.Position(h), 0.0);
  m.Release();
  EXPECT_FLOAT_EQ(Mix(m, 10)[0], 0.5f);
  EXPECT_DOUBLE_EQ(m.Position(h), 0.010);
}

TEST(Mixer, PauseFreezesThePosition) {
  Mixer m(1000);
  VoiceHandle h = m.Start(Constant(0.5f, 100), {});
  Mix(m, 10);
  m.Pause(h);
  EXPECT_EQ(Mix(m, 10)[0], 0.0f);
  EXPECT_DOUBLE_EQ(m.Position(h), 0.010);
  m.Resume(h);
  // Only the 10 frames before the pause and these 10 count, giving 0.020 s.
  Mix(m, 10);
  EXPECT_DOUBLE_EQ(m.Position(h), 0.020);
}

TEST(Mixer, StartAndSetPositionAreClampedToTheClip) {
  Mixer m(1000);
  auto clip = Ramp(100);
  VoiceHandle h = m.Start(clip, {}, 0.030);
  // 0.030 s is clip frame 30, whose ramp value is also 0.030.
  EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.030f);
  m.SetPosition(h, -5);
  EXPECT_EQ(m.Position(h), 0.0);
  m.SetPosition(h, 5);  // past the end: ends at the next mix
  Mix(m, 1);
  EXPECT_EQ(m.State(h), VoiceState::Free);

  // A looping start past the end wraps instead of ending: 0.250 s in a 0.1 s clip is two loops and
  // 0.050 s.
  VoiceHandle looped = m.Start(clip, {.loop = true}, 0.250);
  EXPECT_NEAR(m.Position(looped), 0.050, 1e-12);
}

TEST(Mixer, AdvanceMovesPositionsLikeMixing) {
  // Covers one-shots that are still playing or past their end, and loops. In the fourth case a
  // frame moves 1.5 * 500 / 1000 = 0.75 clip frames, so 333 make 249.75; that wraps to 49.75, or
  // 0.0995 s.
  struct Case {
    bool loop;
    float pitch;
    int clipRate;
    int frames;
  } cases[] = {{false, 1, 1000, 60}, {false, 1, 1000, 150}, {true, 1, 1000, 250},
               {true, 1.5f, 500, 333}, {false, 0.75f, 2000, 90}};
  for (const Case& c : cases) {
    Mixer mixed(1000), advanced(1000);
    VoiceHandle a = mixed.Start(Constant(0.1f, 100, c.clipRate), {.pitch = c.pitch, .loop = c.loop});
    VoiceHandle b = advanced.Start(Constant(0.1f, 100, c.clipRate), {.pitch = c.pitch, .loop = c.loop});
    Mix(mixed, c.frames);
    advanced.Advance(c.frames);
    EXPECT_EQ(mixed.State(a), advanced.State(b)) << c.frames;
    EXPECT_NEAR(mixed.Position(a), advanced.Position(b), 1e-9) << c.frames;
  }
}

TEST(Mixer, CollectReleasesFinishedClips) {
  Mixer m(1000);
  auto clip = Constant(0.1f, 10);
  m.Start(clip, {});
  // One reference is the test's, the other the mixer's.
  EXPECT_EQ(clip.use_count(), 2);
  Mix(m, 20);
  EXPECT_EQ(clip.use_count(), 2);  // the audio side never frees
  // Finished clips are let go here, on the caller's thread, so Mix never has to free sample
  // memory.
  m.Collect();
  EXPECT_EQ(clip.use_count(), 1);
}

TEST(Mixer, RefusesEmptyClips) {
  Mixer m(1000);
  // Both a null clip and one without samples give an invalid handle and take no voice.
  EXPECT_FALSE(m.Start(nullptr, {}).valid());
  EXPECT_FALSE(m.Start(std::make_shared<AudioClip>(), {}).valid());
  EXPECT_EQ(m.busyVoices(), 0);
}

TEST(Mixer, LastFrameBlendsIntoTheFirstOnlyWhenLooping) {
  // At half a clip frame per output frame, frame 7 lies at 3.5. A loop blends 3 with the first
  // sample 0 to get 1.5 thousandths; a one-shot keeps the last sample, 3.
  struct Case {
    bool loop;
    float heard;  // at clip position 3.5 of the ramp 0, 1, 2, 3 (thousandths)
  } cases[] = {{true, 0.0015f}, {false, 0.003f}};
  for (const Case& c : cases) {
    Mixer m(2000);
    m.Start(Ramp(4), {.loop = c.loop});
    auto out = Mix(m, 9);
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(out[2 * i], 0.0005f * float(i)) << i;
    EXPECT_FLOAT_EQ(out[2 * 7], c.heard) << c.loop;
    EXPECT_FLOAT_EQ(out[2 * 8], 0.0f) << c.loop;  // wrapped to frame 0, or over
  }
}

TEST(Mixer, GameAndAudioThreadsShareVoices) {
  // Far more starts than the 8 voices, so slots are reused constantly and many handles are stale
  // when used.
  Mixer m(44100, 8);
  auto loud = Constant(0.9f, 300);
  std::atomic<bool> done{false};
  std::atomic<bool> bad{false};
  std::thread audio([&] {
    std::vector<float> out(2 * 256);
    while (!done) {
      m.Mix(out.data(), 256);
      // Written as a negated range test so that NaN, which fails both comparisons, is caught as
      // well.
      for (float s : out)
        if (!(s >= -1.0f && s <= 1.0f)) bad = true;
    }
  });
  std::vector<VoiceHandle> handles;
  for (int i = 0; i < 20000; ++i) {
    // Pitches run from 0.5 to 2.0; each fifth sound loops and each third starts held, to be
    // released just below.
    handles.push_back(m.Start(loud, {.gain = 1, .pitch = 0.5f + float(i % 7) * 0.25f, .loop = i % 5 == 0}, 0, i % 3 == 0));
    if (i % 3 == 0) m.Release();
    // An older handle, often stale by now; i / 2 never exceeds i, so the entry exists.
    VoiceHandle h = handles[size_t(i) / 2];
    if (i % 4 == 0) m.Stop(h);
    else if (i % 4 == 1) m.SetPosition(h, 0.001);
    else if (i % 4 == 2) m.Pause(h);
    else m.Resume(h);
    (void)m.Position(h);
    if (i % 64 == 0) m.Collect();
  }
  m.StopAll();
  done = true;
  // The audio thread must be finished before the last Collect, so that no mix is still using a
  // clip when references are counted.
  audio.join();
  m.Collect();
  EXPECT_FALSE(bad);
  EXPECT_EQ(m.busyVoices(), 0);
  // Only the test's own reference is left: no start, steal or stop leaked one.
  EXPECT_EQ(loud.use_count(), 1);
}

}  // namespace
}  // namespace engine
