/*
 * Builds an engine around temporary folders, feeds it a fixed configuration and overlay, and steps
 * it by hand. Callbacks posted to the host reach a Receiver by method name, and it writes each
 * one, with its frame number, to a list owned by HostEngine. HostOptions decides what exists
 * before the host is installed. The list is reached through a static pointer, so one HostEngine at
 * a time can record.
 */
#pragma once
// A small engine with the host module and a "Platform" object that records what it hears.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/content/tests/fixtures.h"
#include "engine/core/input.h"
#include "engine/core/setup.h"
#include "engine/host/module.h"
#include "engine/host/testing.h"

namespace engine::testing {

// Hears callbacks; its Update marks where the frame's updates begin.
struct Receiver : Component {
  LOCKUP_COMPONENT(Receiver)
 public:
  // Set by the fixture's constructor and cleared by its destructor. While it is null, Record does
  // nothing.
  static inline std::vector<std::string>* heard = nullptr;
  void Record(const std::string& what) {
    // Gives for example "AdWatched:video @120". HostEngine::At builds the same form for
    // comparisons, so change both together.
    if (heard) heard->push_back(what + " @" + std::to_string(engine().clock().frameCount()));
  }
  void AdWatched(const std::string& a) { Record("AdWatched:" + a); }
  void AdSkipped(const std::string& a) { Record("AdSkipped:" + a); }
  void Hello(const std::string& a) { Record("Hello:" + a); }
  // Posts from inside a delivery, to show that the new callback waits for the next frame.
  void Again(const std::string& a) {
    Record("Again:" + a);
    engine().Get<Host>().Post("Hello", "from a handler");
  }
  // Off by default, so that heard holds nothing but callbacks.
  bool recordUpdates = false;

 protected:
  void Update() override {
    if (recordUpdates) Record("update");
  }
};

// Stands in for an interface Text: the desktop host fills "text" by name through the registry.
struct Label : Component {
  // The component name is Text, not Label, because the overlay template below asks for "type":
  // "Text".
  LOCKUP_COMPONENT(Text)
 public:
  std::string text;
};

// General call names, as a game would configure them.
inline const char* kTestConfig = R"({
  "values": {"model": "Bench", "memory": 512, "ratio": 1.5, "online": true, "width": "$screenWidth"},
  "switches": {"reward": true, "interstitial": true, "debug": false},
  "ready": {"isRewardReady": "reward", "isInterstitialReady": "interstitial"},
  "ads": {
    "showReward": {"switch": "reward", "title": "Video", "seconds": 2, "skippable": true,
                   "watched": "AdWatched", "skipped": "AdSkipped", "argument": "video"},
    "showInterstitial": {"switch": "interstitial", "seconds": 1, "skippable": false,
                         "watched": "AdWatched", "argument": "page"}
  },
  "banner": {"show": "showBanner", "hide": "hideBanner", "text": "Ad band"},
  "analytics": {"logEvent": ["event"], "logEventMap": ["event", "parameter", "value"]},
  "notices": {"buzz": {"text": "Vibrate {0} ms, strength {1}", "seconds": 0.5},
              "quiet": {"toast": false}, "toast": "{0}", "shake": {"text": "Shake {0}", "debug": true}},
  "overlay": "Engine/TestOverlay",
  "toastSeconds": 2
})";

// An overlay of plain objects: the parts the host switches and fills in.
inline const char* kTestOverlay = R"({
  "name": "Overlay",
  "components": [{"type": "HostOverlay", "ad": {"ref": "Ad"}, "adTitle": {"ref": "Ad/Title"},
                  "adCountdown": {"ref": "Ad/Countdown"}, "adSkip": {"ref": "Ad/Skip"},
                  "banner": {"ref": "Banner"}, "bannerText": {"ref": "Banner"},
                  "toast": {"ref": "Toast"}, "toastText": {"ref": "Toast"}}],
  "children": [
    {"name": "Ad", "active": false, "children": [
      {"name": "Title", "components": [{"type": "Text"}]},
      {"name": "Countdown", "components": [{"type": "Text"}]},
      {"name": "Skip"}]},
    {"name": "Banner", "active": false, "components": [{"type": "Text"}]},
    {"name": "Toast", "active": false, "components": [{"type": "Text"}]}
  ]
})";

// Each setter returns the object itself, so options can be chained in the constructor call of
// HostEngine, which takes its own copy.
struct HostOptions {
  bool withConfig = true;         // the test configuration in content
  bool withPlatform = true;       // a "Platform" object with a Receiver
  std::string hostJson;           // written to the save folder's host.json when set
  std::filesystem::path dataDir;  // empty: a fresh folder
  HostOptions& NoConfig() { withConfig = false; return *this; }
  HostOptions& NoPlatform() { withPlatform = false; return *this; }
  HostOptions& Json(std::string j) { hostJson = std::move(j); return *this; }
  HostOptions& Data(std::filesystem::path d) { dataDir = std::move(d); return *this; }
};

struct HostEngine {
  // The order matters: the files are written before InstallHost, which reads the configuration and
  // host.json, and Receiver is registered before the Platform object is given one.
  explicit HostEngine(const std::string& kind, HostOptions o = {}) : engine(5) {
    if (o.withConfig) {
      content.Write("Engine/Host.json", kTestConfig);
      content.Write("Engine/TestOverlay.template.json", kTestOverlay);
    }
    dataDir = o.dataDir.empty() ? data.path() : o.dataDir;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // host reads it.
    if (!o.hostJson.empty()) std::ofstream(dataDir / "host.json") << o.hostJson;
    Receiver::heard = &heard;
    InstallContent(engine, {content.path()});
    // Callbacks are found by these names. One posted under a name that is not registered here is
    // dropped with a warning.
    engine.Get<TypeRegistry>()
        .Register<Receiver>()
        .Method("AdWatched", &Receiver::AdWatched)
        .Method("AdSkipped", &Receiver::AdSkipped)
        .Method("Hello", &Receiver::Hello)
        .Method("Again", &Receiver::Again);
    engine.Get<TypeRegistry>().Register<Label>().Field("text", &Label::text);
    EngineSetup setup;
    setup.host = kind;
    setup.dataDir = dataDir;
    InstallHost(engine, setup);
    if (o.withPlatform) platform = engine.scene().CreateObject("Platform").AddComponent<Receiver>();
  }
  // Runs before the members are destroyed, so nothing is recorded while the engine shuts down.
  ~HostEngine() { Receiver::heard = nullptr; }
  Host& host() { return engine.Get<Host>(); }
  // Sixty steps make one second of real time, whatever the time scale.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Frame(1.0 / 60);
  }
  uint64_t frame() { return engine.clock().frameCount(); }
  std::string At(const std::string& what, uint64_t frame) { return what + " @" + std::to_string(frame); }

  // Members are destroyed in reverse order: the engine goes first, then the list, and the folders
  // it worked in last.
  TempDir content, data;
  std::filesystem::path dataDir;
  std::vector<std::string> heard;
  Engine engine;
  // Stays null with NoPlatform.
  Receiver* platform = nullptr;
};

}  // namespace engine::testing
