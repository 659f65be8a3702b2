#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/audio/device.h"
#include "engine/audio/module.h"
#include "engine/content/registry.h"
#include "engine/content/tests/fixtures.h"
#include "engine/core/setup.h"
#include "wav_fixture.h"

namespace engine::testing {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct AudioEngine {
  AudioEngine() : engine(3) {
    // One second of a steady tone at 44.1 kHz, a tenth of a second at 22.05 kHz.
    dir.Write("Audio/second.wav", ConstantWav(44100, 44100, 8192));
    dir.Write("Audio/short.wav", ConstantWav(22050, 2205, 8192));
    InstallContent(engine, {dir.path()});
    InstallAudio(engine, EngineSetup{});  // headless: the null device
  }
  AudioSource& Source(const std::string& clip) {
    SceneObject& o = engine.scene().CreateObject("Speaker");
    auto* s = o.AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->SetClip(engine.Get<Resources>().Load<AudioClip>(clip), clip);
    return *s;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
  }
  Mixer& mixer() { return engine.Get<AudioSystem>().mixer(); }
  // Mixes one frame by hand to hear what the null device would have played.
  float Hear() {
    float out[2];
    mixer().Mix(out, 1);
    return out[0];
  }
  TempDir dir;
  Engine engine;
};

// Frames of 1/60 s from Play until the source reports it stopped.
int FramesUntilStopped(AudioEngine& a, AudioSource& s, int limit = 1000) {
  int frames = 0;
  while (s.isPlaying() && frames < limit) {
    a.Step();
    ++frames;
  }
  return frames;
}

TEST(AudioSource, HeadlessClipPlaysForItsLengthInRealTime) {
  AudioEngine a;
  EXPECT_FALSE(a.engine.Get<AudioSystem>().hasDevice());
  AudioSource& s = a.Source("Audio/second");
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  a.Step(31);  // the first frame makes it heard, then 30 frames play
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5, 1e-6);
  // Game time standing still does not hold sounds back.
  a.engine.clock().SetTimeScale(0);
  EXPECT_EQ(FramesUntilStopped(a, s), 30);
  EXPECT_EQ(s.time(), 0.0f);
}

TEST(AudioSource, ClipAtAnotherRatePlaysForItsOwnLength) {
  AudioEngine a;
  AudioSource& s = a.Source("Audio/short");
  s.Play();
  a.Step();
  EXPECT_EQ(FramesUntilStopped(a, s), 6);  // 0.1 s
}

TEST(AudioSource, LoopKeepsPlayingAndWrapsTime) {
  AudioEngine a;
  AudioSource& s = a.Source("Audio/short");
  s.loop = true;
  s.Play();
  a.Step(1 + 9);  // 0.15 s into a 0.1 s loop
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.05, 1e-6);
  s.loop = false;  // applied at the end of the frame: it ends at its next end
  a.Step();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.0667, 1e-3);  // wrapped once more, then plays out
  EXPECT_EQ(FramesUntilStopped(a, s), 2);
}

TEST(AudioSource, TimeMovesThePlayingClipOrTheNextStart) {
  AudioEngine a;
  AudioSource& s = a.Source("Audio/second");
  s.SetTime(0.25f);
  EXPECT_FLOAT_EQ(s.time(), 0.25f);
  s.Play();
  EXPECT_FLOAT_EQ(s.time(), 0.25f);
  a.Step(1 + 6);
  EXPECT_NEAR(s.time(), 0.35, 1e-6);
  s.SetTime(0.875f);
  EXPECT_EQ(FramesUntilStopped(a, s), 8);  // 0.125 s left
  // Stop goes back to the start.
  s.SetTime(0.5f);
  s.Play();
  s.Stop();
  EXPECT_EQ(s.time(), 0.0f);
  s.Play();
  EXPECT_EQ(s.time(), 0.0f);
}

TEST(AudioSource, PlayRestartsAPlayingClip) {
  AudioEngine a;
  AudioSource& s = a.Source("Audio/second");
  s.Play();
  a.Step(1 + 30);
  s.Play();
  EXPECT_EQ(s.time(), 0.0f);
  EXPECT_EQ(a.mixer().busyVoices(), 1);
}

TEST(AudioSource, PauseHoldsTimeAndUnPauseGoesOn) {
  AudioEngine a;
  AudioSource& s = a.Source("Audio/second");
  s.Play();
  a.Step(1 + 12);
  s.Pause();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  a.Step(120);
  EXPECT_NEAR(s.time(), 0.2, 1e-6);
  s.UnPause();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(FramesUntilStopped(a, s), 48);
}

TEST(AudioSource, ChangesMadeInThePlayFrameApplyBeforeItIsHeard) {
  AudioEngine a;
  AudioSource& s = a.Source("Audio/second");
  s.Play();
  EXPECT_EQ(a.Hear(), 0.0f);  // not heard before the frame ends
  s.volume = 0.5f;
  a.Step();
  EXPECT_NEAR(a.Hear(), 0.125f, 1e-6);  // 8192 / 32768 at half volume
  s.mute = true;
  a.Step();
  EXPECT_EQ(a.Hear(), 0.0f);
  EXPECT_TRUE(s.isPlaying());  // muted, not stopped
}

TEST(AudioSource, OneShotsOverlapAndStopWithTheSource) {
  AudioEngine a;
  AudioSource& s = a.Source("Audio/second");
  auto blip = a.engine.Get<Resources>().Load<AudioClip>("Audio/short");
  s.Play();
  s.PlayOneShot(blip, 0.5f);
  s.PlayOneShot(blip, 0.5f);
  a.Step();
  EXPECT_EQ(a.mixer().busyVoices(), 3);
  EXPECT_EQ(s.oneShotsPlaying(), 2);
  EXPECT_NEAR(a.Hear(), 0.25f + 0.125f + 0.125f, 1e-6);
  a.Step(6);  // the 0.1 s one-shots are over, the clip goes on
  EXPECT_EQ(s.oneShotsPlaying(), 0);
  EXPECT_TRUE(s.isPlaying());
  s.PlayOneShot(blip);
  s.Stop();
  EXPECT_EQ(a.mixer().busyVoices(), 0);
}

TEST(AudioSource, DisablingOrDestroyingStopsItsSounds) {
  AudioEngine a;
  AudioSource& s = a.Source("Audio/second");
  s.Play();
  a.Step();
  s.SetEnabled(false);
  EXPECT_FALSE(s.isPlaying());
  {
    LogCapture log;
    s.Play();  // ignored while disabled
    EXPECT_TRUE(log.Contains("not active and enabled"));
  }
  EXPECT_EQ(a.mixer().busyVoices(), 0);
  s.SetEnabled(true);
  s.Play();
  s.PlayOneShot(s.clip);
  a.Step();
  EXPECT_EQ(a.mixer().busyVoices(), 2);
  a.engine.scene().Destroy(&s.object());
  a.Step();
  EXPECT_EQ(a.mixer().busyVoices(), 0);
}

TEST(AudioSource, StolenVoiceReadsAsStopped) {
  AudioEngine a;
  AudioSource& first = a.Source("Audio/second");
  first.Play();
  a.Step();
  std::vector<AudioSource*> others;
  for (int i = 0; i < a.mixer().voiceCount(); ++i) {
    others.push_back(&a.Source("Audio/second"));
    others.back()->Play();
  }
  EXPECT_FALSE(first.isPlaying());  // the oldest sound gave its voice to the newest
  EXPECT_EQ(first.time(), 0.0f);
  for (AudioSource* o : others) EXPECT_TRUE(o->isPlaying());
}

TEST(AudioSource, PlayOnAwakeFromATemplate) {
  AudioEngine a;
  a.dir.Write("Props/Radio.template.json", R"({"name": "Radio", "components": [
      {"type": "AudioSource", "clip": "Audio/short", "volume": 0.5, "pitch": 2, "loop": true}]})");
  auto tpl = a.engine.Get<Resources>().Load<Template>("Props/Radio");
  ASSERT_TRUE(tpl);
  SceneObject* radio = Instantiate(a.engine.scene(), *tpl);
  ASSERT_TRUE(radio);
  auto* s = radio->GetComponent<AudioSource>();
  ASSERT_TRUE(s && s->clip);
  EXPECT_EQ(s->clip.path, "Audio/short");
  EXPECT_FLOAT_EQ(s->volume, 0.5f);
  EXPECT_TRUE(s->isPlaying());
  a.Step(1 + 30);  // 0.5 s at double speed through a 0.1 s loop
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.0, 1e-6);

  // The registry reaches its methods by name (button bindings).
  EXPECT_TRUE(a.engine.Get<TypeRegistry>().Invoke(*s, "Stop"));
  EXPECT_FALSE(s->isPlaying());
}

TEST(AudioSource, MissingClipInATemplateIsReported) {
  AudioEngine a;
  a.dir.Write("Props/Mute.template.json",
              R"({"name": "Mute", "components": [{"type": "AudioSource", "clip": "Audio/nothing"}]})");
  auto tpl = a.engine.Get<Resources>().Load<Template>("Props/Mute");
  ASSERT_TRUE(tpl);
  auto errors = CheckTemplate(a.engine, *tpl);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("missing AudioClip \"Audio/nothing\""), std::string::npos) << errors[0];
}

TEST(AudioListener, VolumeAndMuteApplyToEverything) {
  AudioEngine a;
  AudioSystem& audio = a.engine.Get<AudioSystem>();
  AudioSource& s = a.Source("Audio/second");
  s.Play();
  auto* listener = a.engine.scene().CreateObject("Ears").AddComponent<AudioListener>();
  struct Case {
    float systemVolume, listenerVolume;
    bool systemMute, listenerMute;
    float heard;
  } cases[] = {
      {1, 1, false, false, 0.25f}, {1, 0.5f, false, false, 0.125f}, {0.5f, 0.5f, false, false, 0.0625f},
      {1, 1, true, false, 0.0f},   {1, 1, false, true, 0.0f},
  };
  for (const Case& c : cases) {
    audio.volume = c.systemVolume;
    audio.mute = c.systemMute;
    listener->volume = c.listenerVolume;
    listener->mute = c.listenerMute;
    a.Step();
    EXPECT_NEAR(a.Hear(), c.heard, 1e-6) << c.systemVolume << " " << c.listenerVolume;
  }
  // Without a live listener only the system's own volume counts.
  audio.volume = 0.5f;
  audio.mute = false;
  listener->SetEnabled(false);
  a.Step();
  EXPECT_NEAR(a.Hear(), 0.125f, 1e-6);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// Looking for a device that is not there, the sound libraries print nothing of their own: the
// warning in the log is the one line a player sees.
TEST(AudioSystem, ANoDeviceStartPrintsNothingButTheLog) {
  TempDir dir;
  const std::string captured = (dir.path() / "stderr.txt").string();
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  ::setenv("AUDIODEV", "hw:97,0", 1);  // no such card anywhere
  std::fflush(stderr);
  const int saved = ::dup(2);
  const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  ::dup2(file, 2);
  ::close(file);
  log::SetStderrEnabled(false);
  bool device = false;
  {
    LogCapture log;
    Engine engine;
    InstallContent(engine, {dir.path()});
    EngineSetup windowed;
    windowed.headless = false;
    InstallAudio(engine, windowed);
    engine.Get<AudioSystem>().FinishOpening();
    device = engine.Get<AudioSystem>().hasDevice();
    if (!device) {
      EXPECT_TRUE(log.Contains("No audio device"));
    }
  }
  log::SetStderrEnabled(true);
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("AUDIODEV");
  std::ifstream in(captured);
  std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(printed, "") << "the sound libraries printed on their own";
  EXPECT_FALSE(device);
}

TEST(AudioSystem, WithoutAnAudioDeviceFallsBackToTheClockWithAWarning) {
  TempDir dir;
  dir.Write("Audio/short.wav", ConstantWav(22050, 2205, 8192));
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  Engine engine;
  InstallContent(engine, {dir.path()});
  EngineSetup windowed;
  windowed.headless = false;
  InstallAudio(engine, windowed);
  engine.Get<AudioSystem>().FinishOpening();
  ::unsetenv("SDL_AUDIODRIVER");
  AudioSystem& audio = engine.Get<AudioSystem>();
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_TRUE(log.Contains("No audio device")) << (log.lines.empty() ? "" : log.lines[0]);
  auto* s = engine.scene().CreateObject("Speaker").AddComponent<AudioSource>();
  s->SetClip(engine.Get<Resources>().Load<AudioClip>("Audio/short"));
  s->Play();
  int frames = 0;
  while (s->isPlaying() && frames < 100) {
    engine.Frame(1.0 / 60);
    ++frames;
  }
  EXPECT_EQ(frames, 1 + 6);
}

TEST(AudioSystem, SdlDevicePullsSoundOnItsOwnThread) {
  TempDir dir;
  dir.Write("Audio/short.wav", ConstantWav(22050, 2205, 8192));
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // a device that consumes samples in real time
  Engine engine;
  InstallContent(engine, {dir.path()});
  EngineSetup windowed;
  windowed.headless = false;
  InstallAudio(engine, windowed);
  engine.Get<AudioSystem>().FinishOpening();
  ::unsetenv("SDL_AUDIODRIVER");
  AudioSystem& audio = engine.Get<AudioSystem>();
  if (!audio.hasDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  auto* s = engine.scene().CreateObject("Speaker").AddComponent<AudioSource>();
  s->SetClip(engine.Get<Resources>().Load<AudioClip>("Audio/short"));
  s->loop = true;
  s->Play();
  engine.Frame(0);  // no clock time passes: only the device moves the clip on
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (s->time() == 0.0f && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(s->time(), 0.0f);
  EXPECT_TRUE(s->isPlaying());
  engine.Shutdown();
}

// A device that opens only when the test lets it, and counts what it was told.
struct GatedDevice : AudioDevice {
  std::string name() const override { return "gated"; }
  int sampleRate() const override { return 48000; }
  void Start() override { started = true; }
  void Close() override {}
  bool started = false;
};

TEST(AudioSystem, FramesGoOnWhileTheDeviceOpensAndTheFirstSoundPlaysOnTime) {
  TempDir dir;
  dir.Write("Audio/second.wav", ConstantWav(44100, 44100, 8192));
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  GatedDevice* device = nullptr;
  Engine engine;
  InstallContent(engine, {dir.path()});
  AudioSystem& audio = engine.Add<AudioSystem>(engine, [&, open](Mixer&, std::string&) -> std::unique_ptr<AudioDevice> {
    open.wait();
    auto d = std::make_unique<GatedDevice>();
    device = d.get();
    return d;
  });
  engine.Get<Resources>().RegisterLoader<AudioClip>(
      {".wav"}, [](const std::filesystem::path& file, Resources&, std::string& error) { return LoadClip(file, error); });
  auto* s = engine.scene().CreateObject("Speaker").AddComponent<AudioSource>();
  s->playOnAwake = false;
  s->SetClip(engine.Get<Resources>().Load<AudioClip>("Audio/second"));
  s->Play();
  // Half a second of frames while the device is still opening: the clip moves on with the clock.
  for (int i = 0; i < 30; ++i) engine.Frame(kFrame);
  EXPECT_TRUE(audio.opening());
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_NEAR(s->time(), 0.5f, 0.02f);
  gate.set_value();
  audio.FinishOpening();
  ASSERT_TRUE(audio.hasDevice());
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->started);
  EXPECT_EQ(audio.mixer().sampleRate(), 48000);
  // The device takes the clip on from where it had got to, and hears it.
  engine.Frame(kFrame);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5f, 0.02f);
  float out[2] = {0, 0};
  audio.mixer().Mix(out, 1);
  EXPECT_GT(out[0], 0.1f);
  engine.Shutdown();
}

}  // namespace
}  // namespace engine::testing
