/*
 * Tests the services between the game and the device: platform calls, event reporting, device
 * tiers and sound. Most tests build a Harness on an empty scene and add only the component they
 * need. A test host records the calls that reach it and can give prepared answers or post
 * callbacks, so the tests read its call list. Some of the services keep static state, so a test
 * has to set or clear what it depends on.
 */
#include <gtest/gtest.h>

#include "game/flow/tests/flow_fixture.h"

#include "engine/host/testing.h"
#include "engine/testing/harness.h"
#include "game/services/prefs_manager.h"
#include "game/lockup.h"
#include "engine/audio/audio.h"
#include "game/services/audio_manager.h"
#include "game/services/flurry.h"
#include "game/services/phone.h"
#include "game/services/platform.h"

using namespace lockup;
using engine::testing::Harness;
using lockup::testing::EmptyScene;


TEST(Platform, FallbacksWithoutAHost) {
  Harness h(Definition(), EmptyScene("none"));
  // With no host to ask, each getter has to give a fixed value the game can run on.
  EXPECT_EQ(Platform::GetABType(), 0);
  EXPECT_EQ(Platform::GetAPILevel(), 26);
  EXPECT_FALSE(Platform::IsVideoAdsReady());
  EXPECT_FALSE(Platform::HasInterstitialAdsReady());
  EXPECT_TRUE(Platform::CheckNetworkAccess());
  EXPECT_EQ(Platform::GetScreenWidth(), 720);
  EXPECT_EQ(Platform::GetScreenHeight(), 1280);
  EXPECT_EQ(Platform::GetPhoneModel(), "");
  EXPECT_EQ(Platform::GetPhoneMemory(), 400);
  Platform::ShowVideoAds();  // harmless
}

TEST(Platform, VibrationFollowsTheSwitchButStopAlwaysGoes) {
  Harness h(Definition(), EmptyScene());
  auto& host = engine::testing::GetTestHost(h.engine());
  auto* prefs = h.scene().CreateObject("PrefsManager").AddComponent<PrefsManager>();
  // A fresh store has vibration on, so this first request has to reach the host.
  Platform::Vibrate(30, 10);
  // Fatal on failure, because the next line dereferences the last call.
  ASSERT_EQ(host.CountOf("vibrate"), 1);
  EXPECT_EQ(host.LastCall("vibrate")->args, (std::vector<engine::HostValue>{30, 10}));
  prefs->SetVibrateState(false);
  Platform::Vibrate(30, 10);
  Platform::VibrateWave(0);
  Platform::StopVibrate();
  // Still the one call from before the switch; both later requests were held back, while the stop
  // went through.
  EXPECT_EQ(host.CountOf("vibrate"), 1);
  EXPECT_EQ(host.CountOf("vibrateWave"), 0);
  EXPECT_EQ(host.CountOf("stopVibrate"), 1);
}

TEST(Platform, CallbacksArriveByNameOnThePlatformObject) {
  Harness h(Definition(), EmptyScene());
  auto& host = engine::testing::GetTestHost(h.engine());
  h.scene().CreateObject("Platform").AddComponent<Platform>();
  int rewarded = 0, skipped = 0;
  // The callbacks are static and capture locals by reference, so they are cleared at the end of
  // the test.
  Platform::videoAdsClosed = [&] { ++rewarded; };
  Platform::videoAdsSkipped = [&] { ++skipped; };
  host.Answer("internalIsVideoAdsReady", true);
  // Prepares the host to post this callback once the video is requested.
  host.PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  ASSERT_TRUE(Platform::IsVideoAdsReady());
  Platform::ShowVideoAds();
  EXPECT_EQ(rewarded, 0) << "the answer comes between frames";
  // Posted messages are delivered by the step, which is when the counter moves.
  h.Step();
  EXPECT_EQ(rewarded, 1);
  host.PostIn(1, "VideoAdsSkippedCallBack", "video");
  Platform::interstitialAdClosed = nullptr;
  host.PostIn(1, "InterstitialAdClosedCallBack",
              "inter");  // empty callback: nothing happens
  h.Step();
  EXPECT_EQ(skipped, 1);
  Platform::videoAdsClosed = nullptr;
  Platform::videoAdsSkipped = nullptr;
}

TEST(Platform, NotificationsFollowFocusAndASecondBridgeIsRefused) {
  Harness h(Definition(), EmptyScene());
  auto& host = engine::testing::GetTestHost(h.engine());
  auto& first = h.scene().CreateObject("Platform");
  first.AddComponent<Platform>();
  h.Step();
  EXPECT_EQ(host.CountOf("cancelNotification"), 1) << "on its first frame";
  // A Ref turns false once its object is destroyed, which a plain reference could not show.
  engine::Ref<engine::SceneObject> second(&h.scene().CreateObject("Platform2"));
  second->AddComponent<Platform>();
  h.Step();
  EXPECT_FALSE(second);
  EXPECT_TRUE(
      h.LogContains("There is already an instance created (Platform). Destroying new one.", engine::LogLevel::Warning));
  // Drops the calls made while starting, so the two below come from the focus changes alone.
  host.ClearCalls();
  // Leaving the game sets the reminder and coming back cancels it, so the order of the calls
  // matters.
  h.engine().SetFocus(false);
  h.engine().SetFocus(true);
  ASSERT_EQ(host.calls().size(), 2u);
  EXPECT_EQ(host.calls()[0].name, "setNotificationAlarm");
  EXPECT_EQ(host.calls()[1].name, "cancelNotification");
}

TEST(Flurry, OnceOnlyEventsAreSentOnceAndRemembered) {
  {
    Harness h(Definition(), EmptyScene());
    auto& host = engine::testing::GetTestHost(h.engine());
    EXPECT_TRUE(Flurry::LogOnceEvent("Level1-50", "level_complete", 7));
    EXPECT_FALSE(Flurry::LogOnceEvent("Level1-50", "level_complete", 7));
    Flurry::LogEvent("Ads", "Video_Click", "Ads_Sum");
    // One from the once-only event and one from the plain event; the repeated once-only event
    // never got here.
    ASSERT_EQ(host.CountOf("flurryLogEventMap"), 2);
    EXPECT_EQ(host.CallsTo("flurryLogEventMap")[0].args,
              (std::vector<engine::HostValue>{"Level1-50", "level_complete", "7"}));
    // The marker key joins the three parts with underscores.
    EXPECT_EQ(h.prefs().GetInt("Level1-50_level_complete_7"), 1);
  }
  Harness none(Definition(), EmptyScene("none"));
  EXPECT_TRUE(Flurry::LogOnceEvent("First", "First_Level", 3));
  EXPECT_TRUE(none.prefs().HasKey("First_First_Level_3")) << "the marker is written even without a host";
}

TEST(Phone, TierTable) {
  const struct {
    int memory, api, height;
    const char* model;
    PhoneLevel tier;
    bool stencil;
  } cases[] = {
      {512, 28, 1280, "", PhoneLevel::Mid, true},        {700, 25, 1280, "", PhoneLevel::Mid, true},
      {700, 26, 1280, "", PhoneLevel::Good, true},       {250, 26, 1920, "", PhoneLevel::Little, true},
      {250, 26, 800, "", PhoneLevel::Worse, true},       {150, 30, 800, "", PhoneLevel::Little, true},
      {100, 20, 800, "SM-J3308", PhoneLevel::Mid, true}, {700, 26, 1280, "SM-A5000", PhoneLevel::Good, false},
  };
  for (auto& c : cases) {
    Phone::Measure({720, c.height, 0, c.memory, c.api, c.model});
    EXPECT_EQ(Phone::Level, c.tier) << c.memory << " MB, API " << c.api << ", " << c.model;
    EXPECT_EQ(Phone::IsSupprotStencil, c.stencil) << c.model;
  }
}

TEST(Phone, ReferenceSizeFollowsTheScreenShape) {
  const struct {
    int w, h;
    float sw, sh;
  } cases[] = {{2400, 1080, 1600, 720},
               {1024, 768, 1280, 960},
               {1080, 2340, 720, 1560},
               {1536, 2048, 960, 1280},
               {720, 1280, 720, 1280}};
  for (auto& c : cases) {
    Phone::Measure({c.w, c.h, 0, 1024, 26, ""});
    EXPECT_NEAR(Phone::ScaledWidth, c.sw, 0.5f) << c.w << "x" << c.h;
    EXPECT_NEAR(Phone::ScaledHeight, c.sh, 0.5f) << c.w << "x" << c.h;
  }
  Phone::Measure({1080, 1920, 0, 1024, 26, ""});
  EXPECT_FLOAT_EQ(Phone::XScale, 720.0f / 1080);
  // At two thirds, 108 becomes 72 and 192 becomes 128.
  EXPECT_EQ(Phone::ScaleVector2({108, 192}), engine::Vec2(72, 128));
}

TEST(Phone, InitMeasuresOnceAndReportsTheTier) {
  Harness h(Definition(), EmptyScene());
  auto& host = engine::testing::GetTestHost(h.engine());
  // Has to be set before Init, which asks for the level only once.
  host.Answer("getAPILevel", 29);
  Phone::Init();
  Phone::Init();
  EXPECT_EQ(Phone::Level, PhoneLevel::Good);
  EXPECT_EQ(h.prefs().GetInt("PhoneQuality_High_1"), 1);
  // The second Init returned without measuring again.
  EXPECT_EQ(host.CountOf("getAPILevel"), 1);
}

namespace {
// The audio player on its own object, started (its first frame preloads the voices).
AudioManager& StartAudio(Harness& h) {
  auto* m = h.scene().CreateObject("AudioManager").AddComponent<AudioManager>();
  h.Step();
  return *m;
}
}  // namespace

TEST(AudioManager, PreloadsEveryNamedClip) {
  Harness h(Definition(), EmptyScene());
  AudioManager& audio = StartAudio(h);
  for (const std::string& name : AudioManager::PreloadedNames()) {
    // This one clip is kept as a set of overlapping voices, so it is looked up through
    // MultiVoices; at(0) throws if none was preloaded.
    engine::AudioSource* voice = name == "5_JiZhong" ? audio.MultiVoices(name).at(0) : audio.SingleVoice(name);
    ASSERT_NE(voice, nullptr) << name;
    EXPECT_TRUE(voice->clip) << "no clip for Audio/" << name;
    // Preloading must not make a sound.
    EXPECT_FALSE(voice->isPlaying()) << name;
  }
  EXPECT_EQ(audio.MAX_SOUND, 3) << "a desktop counts as a good device";
}

TEST(AudioManager, SingleVoiceRestarts) {
  Harness h(Definition(), EmptyScene());
  AudioManager& audio = StartAudio(h);
  AudioManager::PlayAudio("complete");
  // Lets the clip run on, so that a restart shows as its time falling back.
  h.Advance(0.3);
  engine::AudioSource* v = audio.SingleVoice("complete");
  ASSERT_TRUE(v->isPlaying());
  EXPECT_GT(v->time(), 0.2f);
  // The check reads the same voice pointer as before, so a second voice in place of a restart
  // would fail it.
  AudioManager::PlayAudio("complete", 0.5f);
  EXPECT_LT(v->time(), 0.05f);
  EXPECT_FLOAT_EQ(v->volume, 0.5f);
  audio.StopSound("complete");
  // Stopping a name that has no voice has to pass quietly.
  audio.StopSound("never-played");
  EXPECT_FALSE(v->isPlaying());
}

TEST(AudioManager, MultiVoicesOverlapUpToTheTierLimit) {
  struct Case {
    DeviceFacts device;
    size_t voices;
  };
  const Case cases[] = {{{720, 1280, 0, 512, 28, ""}, 3}, {{720, 1280, 0, 250, 26, ""}, 1}};
  for (const Case& c : cases) {
    Harness h(Definition(), EmptyScene());
    // Measured before the audio starts, so the player comes up on this case's tier.
    Phone::Measure(c.device);
    AudioManager& audio = StartAudio(h);
    // Four requests go past both limits, 3 and 1, so the count shows the limit and not the number
    // of requests.
    for (int i = 0; i < 4; ++i) {
      AudioManager::PlayMultiAudio("5_JiZhong");
      h.Step();  // a frame apart: every voice is still busy
    }
    auto voices = audio.MultiVoices("5_JiZhong");
    EXPECT_EQ(voices.size(), c.voices);
    for (auto* v : voices) EXPECT_TRUE(v->isPlaying());
  }
}

TEST(AudioManager, TheSwitchDecidesLaterRequestsAndIsStored) {
  Harness h(Definition(), EmptyScene());
  AudioManager& audio = StartAudio(h);
  audio.SetIsMusicOn(false);
  EXPECT_EQ(h.prefs().GetInt("Music"), 0);
  AudioManager::PlayAudio("button");
  AudioManager::PlayAudio("a-new-name");
  // This clip was preloaded, so its voice exists and must merely stay silent.
  EXPECT_FALSE(audio.SingleVoice("button")->isPlaying());
  EXPECT_EQ(audio.SingleVoice("a-new-name"), nullptr) << "no voice is made while sound is off";
  audio.SetIsMusicOn(true);
  AudioManager::PlayAudio("button");
  EXPECT_TRUE(audio.SingleVoice("button")->isPlaying());
  h.Relaunch();
  // Written straight to the store; the relaunch after it shows that the audio player reads the
  // switch when it starts.
  h.prefs().SetInt("Music", 0);
  h.Relaunch();
  AudioManager& again = StartAudio(h);
  EXPECT_FALSE(again.IsMusicOn());
}
