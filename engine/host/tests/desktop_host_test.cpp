/*
 * Drives the desktop host through a small engine and checks what the game would get back: returned
 * answers, callbacks, pauses, log lines and overlay parts. A HostEngine reads its layered settings
 * while it is constructed, so environment switches, and a LogCapture meant to see start-up
 * messages, have to exist before it. After that, Call starts something, Step(n) advances n frames
 * of 1/60 s, and callbacks collect in h.heard stamped with the frame they arrived in, which is why
 * expected times are frame counts (2 s is 120). Some tests skip the engine and use AnalyticsLog or
 * ParseHostConfig directly.
 */
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include "engine/host/analytics_log.h"
#include "host_fixture.h"

namespace engine::testing {
namespace {

// Sets an environment variable for one scope.
struct ScopedEnv {
  // Replaces a value that is already set (the final 1). Only the pointer to the name is kept for
  // the destructor, so the name must outlive the guard; the callers pass literals.
  ScopedEnv(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
  // Removes the variable, so that the setting does not leak into the tests that run later in the
  // same process.
  ~ScopedEnv() { ::unsetenv(name_); }
  const char* name_;
};

TEST(DesktopHost, AnswersConfiguredValuesAndTheScreenSize) {
  HostEngine h("desktop");
  Host& host = h.host();
  EXPECT_EQ(host.kind(), "desktop");
  EXPECT_EQ(host.Call("model"), HostValue("Bench"));
  // HostValue equality compares the variant, type included: a float 512 would not match here, so
  // the JSON integer has to come back as an int.
  EXPECT_EQ(host.Call("memory"), HostValue(512));
  EXPECT_EQ(host.Call("ratio"), HostValue(1.5f));
  EXPECT_EQ(host.Call("online"), HostValue(true));
  // The width is changed after the host was built, so the answer has to be read from Screen at
  // call time and not stored when the configuration is loaded.
  h.engine.Get<Screen>().width = 1080;
  EXPECT_EQ(host.Call("width"), HostValue(1080));
  LogCapture log;
  EXPECT_TRUE(host.Call("unheardOf").isNone());
  host.Call("unheardOf");
  EXPECT_TRUE(log.lines.empty());  // told once, at info level
}

// Checks the precedence of the layers: content is overridden by host.json, and host.json by the
// environment. The "on" row needs both upper layers, since it shows the environment turning back
// on what the save folder turned off. The last row shows that a patch naming one switch leaves the
// other alone.
TEST(DesktopHost, AdReadinessFollowsTheSwitches) {
  struct Case {
    const char* what;
    std::string hostJson;
    const char* env;  // LOCKUP_HOST_REWARD
    bool reward, interstitial;
  } cases[] = {
      {"defaults", "", nullptr, true, true},
      {"save folder", R"({"switches": {"reward": false}})", nullptr, false, true},
      {"environment", "", "off", false, true},
      {"environment over save folder", R"({"switches": {"reward": false}})", "on", true, true},
      {"save folder, other switch", R"({"switches": {"interstitial": false}})", nullptr, true, false},
  };
  for (const Case& c : cases) {
    // Declared ahead of the engine so that the variable is set when the configuration is loaded
    // and is removed only after the engine is gone.
    std::unique_ptr<ScopedEnv> env;
    if (c.env) env = std::make_unique<ScopedEnv>("LOCKUP_HOST_REWARD", c.env);
    HostEngine h("desktop", HostOptions().Json(c.hostJson));
    EXPECT_EQ(h.host().Call("isRewardReady"), HostValue(c.reward)) << c.what;
    EXPECT_EQ(h.host().Call("isInterstitialReady"), HostValue(c.interstitial)) << c.what;
  }
  HostEngine h("desktop");
  // A switch can also change while the host runs; the next readiness call answers the new state
  // without a reload.
  FindDesktopHost(h.engine)->SetSwitch("reward", false);
  EXPECT_EQ(h.host().Call("isRewardReady"), HostValue(false));
}

// Each bad setting costs only itself. "maybe" leaves the reward switch at the content's value, and
// the array under "ads" is reported while the "switches" section of the same file is still
// applied.
TEST(DesktopHost, BadSwitchSettingsAreReportedAndIgnored) {
  LogCapture log;
  ScopedEnv env("LOCKUP_HOST_REWARD", "maybe");
  HostEngine h("desktop", HostOptions().Json(R"({"switches": {"interstitial": false}, "ads": [1]})"));
  EXPECT_TRUE(log.Contains("LOCKUP_HOST_REWARD=maybe ignored: expected on or off"));
  EXPECT_TRUE(log.Contains("host.json: ads: expected an object"));
  EXPECT_EQ(h.host().Call("isRewardReady"), HostValue(true));
  EXPECT_EQ(h.host().Call("isInterstitialReady"), HostValue(false));  // the rest of the file still counts
}

// In contrast to a wrong value inside valid JSON, a syntax error gives nothing to merge, so the
// whole layer is dropped and the content's settings stand.
TEST(DesktopHost, UnreadableSaveFolderConfigurationIsSkippedWholly) {
  LogCapture log;
  HostEngine h("desktop", HostOptions().Json(R"({"switches": {"reward": fals)"));
  // Has to be fatal: the failure message of the next check reads log.lines[0], which does not
  // exist when nothing was logged.
  ASSERT_FALSE(log.lines.empty());
  EXPECT_TRUE(log.Contains("host.json ignored: ")) << log.lines[0];
  EXPECT_EQ(h.host().Call("isRewardReady"), HostValue(true));
}

TEST(DesktopHost, MalformedSaveFolderConfigurationIsSetAsideSoTheNextStartIsClean) {
  // The reasons cover three different stages. The brace string is no valid JSON after its second
  // character either, yet the depth is the reason expected, so nesting must be measured before the
  // text is parsed. "[1, 2]" parses well and is refused only for not being an object.
  const struct {
    std::string json;
    const char* reason;
  } cases[] = {
      {std::string(50000, '{') + std::string(50000, '}'), "nested 50000 levels deep"},
      {R"({"switches": {"reward": fals)", "parse error"},
      {"[1, 2]", "expected an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    TempDir data;
    std::filesystem::path aside;
    {
      // The inner scope ends this engine and its log capture before the folder is inspected and a
      // second engine starts on it.
      LogCapture log;
      HostEngine h("desktop", HostOptions().Json(c.json).Data(data.path()));
      EXPECT_TRUE(log.Contains("host.json ignored: ")) << ::testing::PrintToString(log.lines);
      EXPECT_TRUE(log.Contains(c.reason)) << ::testing::PrintToString(log.lines);
      EXPECT_TRUE(log.Contains("moved it aside to ")) << ::testing::PrintToString(log.lines);
      EXPECT_EQ(h.host().Call("isRewardReady"), HostValue(true)) << "the start goes on with the content's settings";
    }
    EXPECT_FALSE(std::filesystem::exists(data.path() / "host.json"));
    for (auto& f : std::filesystem::directory_iterator(data.path()))
      if (f.path().filename().string().rfind("host.json.corrupt-", 0) == 0) aside = f.path();
    ASSERT_FALSE(aside.empty()) << "the bad file is kept for the player to look at";
    // An equal size shows that the file was moved as it was, neither cut short nor rewritten.
    EXPECT_EQ(std::filesystem::file_size(aside), c.json.size());
    LogCapture again;
    HostEngine h2("desktop", HostOptions().Data(data.path()));
    // The name of the file set aside contains "host.json" too, so this also checks that the second
    // start does not mention that copy.
    EXPECT_FALSE(again.Contains("host.json")) << "the next start is clean";
  }
}

// Follows the 2 s video to its exact last frame: 60 steps leave one second, 59 more reach frame
// 119 with no callback yet, and the next step closes it and delivers the callback in that same
// frame.
TEST(DesktopHost, AdCountsDownInRealTimeThenSendsTheWatchedCallback) {
  HostEngine h("desktop");
  DesktopHost& host = *FindDesktopHost(h.engine);
  h.Step();
  h.engine.clock().SetTimeScale(0);  // a paused game still sees its advertisement end
  host.Call("showReward");
  const uint64_t shown = h.frame();
  EXPECT_EQ(host.adShowing(), "showReward");
  EXPECT_EQ(host.adSecondsLeft(), 2);
  h.Step(60);
  EXPECT_EQ(host.adSecondsLeft(), 1);
  h.Step(59);
  EXPECT_TRUE(h.heard.empty());
  EXPECT_EQ(host.adShowing(), "showReward");
  h.Step();  // 2 s after the call
  EXPECT_EQ(h.heard, std::vector<std::string>{h.At("AdWatched:video", shown + 120)});
  EXPECT_EQ(host.adShowing(), "");
  // Runs far past the end to show that a finished advertisement does not call back again.
  h.Step(200);
  EXPECT_EQ(h.heard.size(), 1u);
}

// Skipping has two moments: the advertisement leaves the screen inside SkipAd, but the game hears
// of it in the following frame.
TEST(DesktopHost, SkipSendsTheSkippedCallbackNextFrame) {
  HostEngine h("desktop");
  DesktopHost& host = *FindDesktopHost(h.engine);
  host.Call("showReward");
  h.Step(30);
  EXPECT_TRUE(host.SkipAd());
  EXPECT_EQ(host.adShowing(), "");
  const uint64_t skipped = h.frame();
  // Only 30 of the 120 frames had passed, so 200 more go beyond the original end. A countdown
  // still running after the skip would add an AdWatched entry.
  h.Step(200);
  EXPECT_EQ(h.heard, std::vector<std::string>{h.At("AdSkipped:video", skipped + 1)});
  EXPECT_FALSE(host.SkipAd());  // nothing on screen
}

// A refused skip must leave the countdown untouched: the 1 s interstitial still ends at frame 60
// with its watched callback.
TEST(DesktopHost, UnskippableAdRunsItsCourse) {
  HostEngine h("desktop");
  DesktopHost& host = *FindDesktopHost(h.engine);
  host.Call("showInterstitial");
  EXPECT_FALSE(host.SkipAd());
  h.Step(60);
  EXPECT_EQ(h.heard, std::vector<std::string>{h.At("AdWatched:page", 60)});
}

TEST(DesktopHost, SwitchedOffOrOverlappingAdsAreNotShown) {
  HostEngine h("desktop", HostOptions().Json(R"({"switches": {"interstitial": false}})"));
  DesktopHost& host = *FindDesktopHost(h.engine);
  LogCapture log;
  host.Call("showInterstitial");
  EXPECT_EQ(host.adShowing(), "");
  EXPECT_TRUE(log.Contains("switched off"));
  host.Call("showReward");
  // Both calls fall in the same frame, so if the second one were accepted as well, its callback
  // would also arrive by frame 120 and be counted below.
  host.Call("showReward");
  EXPECT_TRUE(log.Contains("showReward while showReward is still on screen"));
  h.Step(150);
  EXPECT_EQ(h.heard, std::vector<std::string>{h.At("AdWatched:video", 120)});  // one callback
}

// The save folder adds only "paced" to showInterstitial; its length and callback still come from
// the content, because the layers are merged key by key.
TEST(DesktopHost, PacedAdsAreDeclinedForAWhileAfterAnyFullScreenAd) {
  // Paced interstitials 10 s apart; the player's own rewarded video is never held back.
  HostEngine h("desktop", HostOptions().Json(R"({"ads": {"showInterstitial": {"paced": true}}, "adPacingSeconds": 10})"));
  DesktopHost& host = *FindDesktopHost(h.engine);
  LogCapture log;
  host.Call("showInterstitial");
  EXPECT_EQ(host.adShowing(), "showInterstitial") << "nothing was on screen before";
  // The interstitial ends at frame 60, so the video called next starts well inside the 10 s quiet
  // time and would be declined if it were paced.
  h.Step(61);
  ASSERT_EQ(host.adShowing(), "");
  host.Call("showReward");
  EXPECT_EQ(host.adShowing(), "showReward") << "a rewarded video is not paced";
  h.Step(30);
  ASSERT_TRUE(host.SkipAd());  // ends at frame 91: the pacing runs from here
  h.Step(2);
  // Taken after two more steps so that the skipped callback is already included; the final
  // comparison then counts only what the loop below causes.
  const size_t heard = h.heard.size();
  struct Case {
    double after;  // seconds after the video closed
    bool shown;
  };
  // The skip came at 91/60 = 1.52 s. The 9.5 s case runs at about 11.02 s, already more than 10 s
  // after the interstitial's end at 1 s, so its refusal proves that the quiet time restarts with
  // the video. The 10.5 s case comes one second after a declined call, so a refusal must not
  // restart it.
  for (Case c : {Case{1, false}, Case{9.5, false}, Case{10.5, true}}) {
    SCOPED_TRACE(c.after);
    while (h.engine.clock().realTime() < 91.0 / 60 + c.after) h.Step();
    host.Call("showInterstitial");
    EXPECT_EQ(host.adShowing(), c.shown ? "showInterstitial" : "");
    EXPECT_EQ(h.engine.paused(), c.shown) << "only a shown advertisement pauses the game";
  }
  // Counts the calls at 1 s and 9.5 s. They send the game no callback, so game code cannot wait
  // for one after a paced call.
  EXPECT_EQ(host.adsDeclined(), 2);
  EXPECT_TRUE(log.Contains("declined showInterstitial")) << "what was declined is logged";
  h.Step(61);
  EXPECT_EQ(h.heard.size(), heard + 1) << "only the shown one calls back";
  EXPECT_EQ(HostConfig().adPacingSeconds, 60) << "a minute unless configured";
}

// The override replaces the configured 2 s: 0.5 s is 30 frames.
TEST(DesktopHost, AdLengthFromTheEnvironment) {
  ScopedEnv env("LOCKUP_HOST_AD_SECONDS", "0.5");
  HostEngine h("desktop");
  h.host().Call("showReward");
  h.Step(30);
  EXPECT_EQ(h.heard, std::vector<std::string>{h.At("AdWatched:video", 30)});
}

// Two engines share one save folder and write four lines each, so indexes 0 to 3 belong to the
// first run and 4 to 7 to the second.
TEST(DesktopHost, AnalyticsGoToJsonLinesAppendedAcrossRuns) {
  TempDir data;
  for (int run = 0; run < 2; ++run) {
    HostEngine h("desktop", HostOptions().Data(data.path()));
    // Gives each run its own frame number, 1 and then 2, which is how the first line of the second
    // run is recognised below.
    h.Step(run + 1);
    h.host().Call("logEventMap", "Ads", "Video_Click", "Ads_Sum");
    h.host().Call("logEvent", "quote \" and\nnewline");
    // logEventMap has three configured argument names. The fourth argument has none, so it is kept
    // in the "args" array instead of being lost.
    h.host().Call("logEventMap", "Level", "level_try", 7, "extra");
    // The byte 0xff cannot occur in UTF-8, and JSON text must be valid UTF-8. The event still has
    // to give a parseable line, or the count of eight and the empty error list below would fail.
    h.host().Call("logEvent", std::string("bad \xff utf-8"));
  }
  std::vector<std::string> errors;
  auto lines = ReadAnalytics(data.path(), &errors);
  EXPECT_TRUE(errors.empty()) << errors[0];
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0]["call"], "logEventMap");
  EXPECT_EQ(lines[0]["event"], "Ads");
  EXPECT_EQ(lines[0]["parameter"], "Video_Click");
  EXPECT_EQ(lines[0]["value"], "Ads_Sum");
  EXPECT_EQ(lines[0]["frame"], 1);
  EXPECT_TRUE(lines[0]["time"].is_string());
  EXPECT_EQ(lines[1]["event"], "quote \" and\nnewline");
  EXPECT_EQ(lines[2]["value"], 7);
  EXPECT_EQ(lines[2]["args"], nlohmann::json::array({"extra"}));
  EXPECT_EQ(lines[4]["frame"], 2);  // the second run's first line
  // The session value is shared by the lines of one run and differs between runs, so events of an
  // appended file can be told apart even where frame numbers repeat.
  EXPECT_EQ(lines[0]["session"], lines[3]["session"]);
  EXPECT_NE(lines[0]["session"], lines[4]["session"]);
}

TEST(DesktopHost, AnalyticsFolderThatCannotBeWrittenIsReportedOnce) {
  TempDir data;
  // Writing a file below "analytics.jsonl" turns that name into a folder, which makes opening it
  // as a file fail.
  data.Write("analytics.jsonl/blocker", "a folder where the file should be");
  LogCapture log;
  HostEngine h("desktop", HostOptions().Data(data.path()));
  h.host().Call("logEvent", "a");
  h.host().Call("logEvent", "b");
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.Contains("analytics.jsonl cannot be opened"));
  // The counter goes up for both calls although the file could not be opened, so it says nothing
  // about what reached the disk.
  EXPECT_EQ(FindDesktopHost(h.engine)->analytics().written(), 2u);
}

TEST(AnalyticsLogFile, RotatesAtItsSizeAndKeepsOneOlderFile) {
  TempDir data;
  AnalyticsLog a(data.path() / "analytics.jsonl");
  // Rotates at 4096 bytes; the second limit, the disk space to leave free, is 0 so that a full
  // test machine cannot cause dropped events.
  a.SetLimits(4096, 0);
  // The call and event fields alone take over 30 bytes a line, so 2000 lines exceed 60,000 bytes
  // and the file rotates many times. One rotation would not show that older files are replaced.
  for (int i = 0; i < 2000; ++i) a.Write("logEvent", {"event"}, {HostValue("Level_" + std::to_string(i))}, uint64_t(i));
  auto size = [&](const char* name) { return std::filesystem::file_size(data.path() / name); };
  // A file may pass the limit by the line that crosses it, hence the 200 bytes of slack. The
  // rotated file must hold at least 4096, which rules out rotating early.
  EXPECT_LE(size("analytics.jsonl"), 4096u + 200u);
  EXPECT_GE(size("analytics.jsonl.1"), 4096u);
  EXPECT_LE(size("analytics.jsonl.1"), 4096u + 200u);
  EXPECT_FALSE(std::filesystem::exists(data.path() / "analytics.jsonl.2"));
  std::ifstream in(data.path() / "analytics.jsonl");
  std::string last, line;
  while (std::getline(in, line)) last = line;
  EXPECT_NE(last.find("Level_1999"), std::string::npos) << "the newest events are kept: " << last;
  EXPECT_EQ(a.written(), 2000u);
}

TEST(AnalyticsLogFile, ANearlyFullDiskKeepsItsSpaceForTheStore) {
  TempDir data;
  AnalyticsLog a(data.path() / "analytics.jsonl");
  a.Write("logEvent", {"event"}, {HostValue("before")}, 1);
  // Started after the first, successful write, so that the single line expected below can only
  // come from the two dropped events.
  LogCapture log;
  // A reserve larger than any free space: the disk counts as nearly full.
  a.SetLimits(AnalyticsLog::kRotateBytes, std::numeric_limits<uintmax_t>::max());
  a.Write("logEvent", {"event"}, {HostValue("dropped")}, 2);
  a.Write("logEvent", {"event"}, {HostValue("dropped too")}, 3);
  EXPECT_EQ(a.dropped(), 2u);
  EXPECT_EQ(log.lines.size(), 1u) << "said once";
  EXPECT_TRUE(log.Contains("the disk is nearly full"));
  // With the reserve lifted, the same log object must write again: running short of space is
  // checked anew and does not shut the log for good.
  a.SetLimits(AnalyticsLog::kRotateBytes, 0);
  a.Write("logEvent", {"event"}, {HostValue("after")}, 4);
  std::ifstream in(data.path() / "analytics.jsonl");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("before"), std::string::npos);
  // This one search covers both refused events, since "dropped too" contains "dropped".
  EXPECT_EQ(text.find("dropped"), std::string::npos);
  EXPECT_NE(text.find("after"), std::string::npos);
}

TEST(DesktopHost, NoticesAreLoggedAndToastedBriefly) {
  HostEngine h("desktop");
  DesktopHost& host = *FindDesktopHost(h.engine);
  std::vector<std::string> info;
  // A sink of its own is needed because notices are logged at info level, which LogCapture does
  // not collect.
  int sink = log::AddSink([&](LogLevel, std::string_view m) { info.emplace_back(m); });
  host.Call("buzz", 30, 10);
  host.Call("quiet", "x");
  // The sink writes into the local vector by reference, and that vector is destroyed before the
  // engine, so the sink must be gone before anything else is logged.
  log::RemoveSink(sink);
  // "buzz" fills {0} and {1} of its text with 30 and 10. "quiet" falls back to the call's name and
  // arguments, where a string argument is quoted.
  EXPECT_EQ(info, (std::vector<std::string>{"Host: Vibrate 30 ms, strength 10", "Host: quiet(\"x\")"}));
  EXPECT_EQ(host.toastShowing(), "Vibrate 30 ms, strength 10");  // "quiet" shows no toast
  // "buzz" has its own 0.5 s, so it is still up after 29 frames and gone after 30. "toast" uses
  // the general 2 s and lasts 120.
  h.Step(29);
  EXPECT_NE(host.toastShowing(), "");
  h.Step();
  EXPECT_EQ(host.toastShowing(), "");  // 0.5 s
  host.Call("toast", "Saved");
  h.Step(119);
  EXPECT_EQ(host.toastShowing(), "Saved");  // toastSeconds: 2
  h.Step();
  EXPECT_EQ(host.toastShowing(), "");
}

TEST(DesktopHost, DebugNoticesAreOnlyLoggedUnlessTheDebugViewIsOn) {
  for (const char* debugView : {"", "on"}) {
    std::optional<ScopedEnv> env;
    // For the plain case the variable is left unset instead of being set to an empty text, so the
    // host starts with its configured debug switch.
    if (*debugView) env.emplace("LOCKUP_HOST_DEBUG", debugView);
    HostEngine h("desktop");
    DesktopHost& host = *FindDesktopHost(h.engine);
    std::vector<std::string> info;
    int sink = log::AddSink([&](LogLevel, std::string_view m) { info.emplace_back(m); });
    host.Call("shake", 40);
    log::RemoveSink(sink);
    EXPECT_EQ(info, std::vector<std::string>{"Host: Shake 40"}) << "logged either way";
    EXPECT_EQ(host.toastShowing(), *debugView ? "Shake 40" : "") << "debug view: '" << debugView << "'";
  }
}

// Covers both ways an advertisement can close, by skipping and by running out, since either one
// must release the pause. Game time is compared, not real time, because the countdown itself goes
// on while the game is paused.
TEST(DesktopHost, AnAdPausesTheGameUntilItCloses) {
  HostEngine h("desktop");
  DesktopHost& host = *FindDesktopHost(h.engine);
  h.Step();
  const double before = h.engine.clock().time();
  host.Call("showReward");
  EXPECT_TRUE(h.engine.paused());
  h.Step(60);
  EXPECT_DOUBLE_EQ(h.engine.clock().time(), before) << "game time stands still under the advertisement";
  EXPECT_TRUE(host.SkipAd());
  EXPECT_FALSE(h.engine.paused());
  h.Step(30);
  EXPECT_NEAR(h.engine.clock().time() - before, 0.5, 1e-6) << "and goes on once it is closed";
  host.Call("showInterstitial");  // runs its course
  h.Step(61);
  EXPECT_FALSE(h.engine.paused());
}

TEST(DesktopHost, OverlayShowsTheAdCountdownBannerAndToast) {
  HostEngine h("desktop");
  DesktopHost& host = *FindDesktopHost(h.engine);
  EXPECT_FALSE(host.overlayObject());  // built when first needed
  host.Call("showBanner");
  SceneObject* overlay = host.overlayObject();
  ASSERT_TRUE(overlay);
  EXPECT_TRUE(overlay->survivesSceneLoad());
  // Parts are looked up by path on every use, so each check sees the overlay's present state. The
  // template has to keep these child names, with a Label on the ones whose text is read.
  auto part = [&](const char* path) { return overlay->FindChild(path); };
  auto text = [&](const char* path) { return part(path)->GetComponent<Label>()->text; };
  EXPECT_TRUE(part("Banner")->activeSelf());
  EXPECT_EQ(text("Banner"), "Ad band");
  EXPECT_FALSE(part("Ad")->activeSelf());

  host.Call("showReward");
  EXPECT_TRUE(part("Ad")->activeSelf());
  EXPECT_TRUE(part("Ad/Skip")->activeSelf());
  EXPECT_EQ(text("Ad/Title"), "Video");
  EXPECT_EQ(text("Ad/Countdown"), "2");
  h.Step(61);
  // 59 frames, or 0.98 s, are left at this point, and the label still reads 1 and not 0.
  EXPECT_EQ(text("Ad/Countdown"), "1");
  // The skip button's handler, as the button would call it.
  EXPECT_TRUE(h.engine.Get<TypeRegistry>().Invoke(*overlay->GetComponent<HostOverlay>(), "Skip"));
  EXPECT_FALSE(part("Ad")->activeSelf());
  // The button takes the same path as SkipAd: the panel closes at once and the callback needs one
  // more frame.
  h.Step();
  EXPECT_EQ(h.heard, std::vector<std::string>{h.At("AdSkipped:video", h.frame())});

  host.Call("showInterstitial");
  // The same overlay showed a skip button for the video before, so the button has to be set again
  // for each advertisement.
  EXPECT_FALSE(part("Ad/Skip")->activeSelf());
  host.Call("hideBanner");
  EXPECT_FALSE(part("Banner")->activeSelf());
  host.Call("toast", "Hello");
  EXPECT_TRUE(part("Toast")->activeSelf());
  EXPECT_EQ(text("Toast"), "Hello");
  EXPECT_EQ(host.overlayObject(), overlay);  // one overlay for everything
}

TEST(DesktopHost, WorksWithoutConfigurationOrOverlay) {
  LogCapture log;
  HostEngine h("desktop", HostOptions().NoConfig());
  EXPECT_TRUE(log.Contains("No host configuration (Engine/Host)"));
  // Without a "ready" entry the call is an unknown one and answers none, not false.
  EXPECT_TRUE(h.host().Call("isRewardReady").isNone());
  // One frame is run to show that the host's per-frame work copes with having no configuration.
  h.Step();
}

// The countdown and its callback do not depend on the overlay. Both calls want the missing
// template, yet it is reported once and the video still ends at frame 120.
TEST(DesktopHost, MissingOverlayTemplateStillRunsTheAdTimers) {
  HostEngine h("desktop", HostOptions().Json(R"({"overlay": "Engine/Nowhere"})"));
  DesktopHost& host = *FindDesktopHost(h.engine);
  LogCapture log;
  host.Call("showReward");
  host.Call("showBanner");
  EXPECT_EQ(log.lines.size(), 1u);  // reported once
  EXPECT_TRUE(log.Contains("no overlay template 'Engine/Nowhere'"));
  EXPECT_FALSE(host.overlayObject());
  h.Step(120);
  EXPECT_EQ(h.heard, std::vector<std::string>{h.At("AdWatched:video", 120)});
}

// Each case holds exactly one mistake and must give exactly one message, so a problem may not set
// off further ones. The second "ads" case relies on "skippable" being true by default: leaving the
// key out is enough to require a "skipped" callback.
TEST(HostConfig, ProblemsAreNamedWithTheirPlace) {
  struct Case {
    const char* json;
    const char* problem;
  } cases[] = {
      {R"({"values": {"a": [1]}})", "values.a: expected a bool, number, string or null"},
      {R"({"values": {"a": "$screenDepth"}})", "values.a: unknown value $screenDepth"},
      {R"({"switches": {"x": 1}})", "switches.x: expected true or false"},
      {R"({"ads": {"show": {"seconds": 2, "skippable": false}}})", "ads.show: needs a \"watched\" callback"},
      {R"({"ads": {"show": {"watched": "W"}}})", "ads.show: is skippable but has no \"skipped\" callback"},
      {R"({"ads": {"show": {"watched": "W", "skipped": "S", "seconds": -1}}})", "ads.show.seconds: expected a number"},
      {R"({"ads": {"show": {"watched": "W", "skipped": "S", "colour": 1}}})", "ads.show: unknown key \"colour\""},
      {R"({"analytics": {"log": "event"}})", "analytics.log: expected a list of argument names"},
      {R"({"notices": {"buzz": {"toast": "yes"}}})", "notices.buzz.toast: expected true or false"},
      {R"({"extra": 1})", "host configuration: unknown key \"extra\""},
  };
  for (const Case& c : cases) {
    HostConfig config;
    std::vector<std::string> errors;
    ParseHostConfig(nlohmann::json::parse(c.json), config, errors);
    // Fatal because errors[0] is read next; it also stops the remaining cases.
    ASSERT_EQ(errors.size(), 1u) << c.json;
    EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
  }
}

TEST(HostConfig, TimesBeyondTheirBoundAreClampedWithAWarningAndNullTakesTheDefault) {
  // The last three fields are the times expected after reading. A case that does not configure an
  // advertisement or a notice lists the defaults, 5 and 0, where 0 means that the notice uses
  // toastSeconds.
  struct Case {
    const char* json;
    const char* warning;  // empty: none
    double adSeconds, toastSeconds, noticeSeconds;
  } cases[] = {
      {R"({"ads": {"show": {"watched": "W", "skipped": "S", "seconds": 1e9}}})", "ads.show.seconds: 1000000000.0 is more than 120",
       kMaxAdSeconds, 2, 0},
      {R"({"toastSeconds": 86400})", "toastSeconds: 86400 is more than 30", 5, kMaxNoticeSeconds, 0},
      {R"({"notices": {"buzz": {"seconds": 1e300}}})", "notices.buzz.seconds: 1e+300 is more than 30", 5, 2, kMaxNoticeSeconds},
      {R"({"ads": {"show": {"watched": "W", "skipped": "S", "seconds": 30}}, "toastSeconds": 3})", "", 30, 3, 0},
      {R"({"ads": null, "banner": null, "notices": null, "values": null, "toastSeconds": null, "overlay": null})", "", 5, 2, 0},
      {R"({"ads": {"show": {"watched": "W", "skipped": "S", "seconds": null, "title": null}}})", "", 5, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    HostConfig config;
    std::vector<std::string> errors, warnings;
    ParseHostConfig(nlohmann::json::parse(c.json), config, errors, &warnings);
    EXPECT_TRUE(errors.empty()) << errors[0];
    if (*c.warning) {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    } else {
      EXPECT_TRUE(warnings.empty()) << warnings[0];
    }
    // count() is asked first because operator[] would insert a default entry and so hide that the
    // section was never read.
    EXPECT_EQ(config.ads.count("show") ? config.ads["show"].seconds : 5, c.adSeconds);
    EXPECT_EQ(config.toastSeconds, c.toastSeconds);
    EXPECT_EQ(config.notices.count("buzz") ? config.notices["buzz"].seconds : 0, c.noticeSeconds);
    EXPECT_EQ(config.overlay, "Engine/HostOverlay");
    // The content check, which gives no warnings list, counts a clamped time as an error.
    std::vector<std::string> checked;
    HostConfig again;
    ParseHostConfig(nlohmann::json::parse(c.json), again, checked);
    EXPECT_EQ(checked.size(), *c.warning ? 1u : 0u);
  }
}

TEST(HostConfig, ShippedConfigurationIsValid) {
  const char* content = std::getenv("LOCKUP_CONTENT");
  // The shipped content lies outside the test's own data, so without the variable the test is
  // skipped and not failed.
  if (!content) GTEST_SKIP() << "LOCKUP_CONTENT is not set";
  Engine engine;
  InstallContent(engine, {content});
  InstallHost(engine, EngineSetup{});
  auto asset = engine.Get<Resources>().Load<JsonAsset>("Engine/Host");
  ASSERT_TRUE(asset && asset->data);
  HostConfig config;
  std::vector<std::string> errors;
  // No warnings list is passed, so a shipped time beyond its bound fails here as well.
  ParseHostConfig(*asset->data, config, errors);
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_TRUE(engine.Get<Resources>().Exists<Template>(config.overlay));
  EXPECT_FALSE(config.ads.empty());
  // Stricter than the reader: an empty switch name is legal and means always available, but here
  // every advertisement must name a switch that is listed under "switches".
  for (auto& [call, ad] : config.ads) EXPECT_TRUE(config.switches.count(ad.switchName)) << call;
  // A phone's vibration shows nothing: on the desktop it is a card only in the debug view.
  EXPECT_FALSE(config.Switch("debug"));
  for (const char* call : {"vibrate", "vibrateWave"}) {
    ASSERT_TRUE(config.notices.count(call)) << call;
    EXPECT_TRUE(config.notices.at(call).debug) << call;
  }
}

}  // namespace
}  // namespace engine::testing
