#pragma once
// The desktop host: answers the calls its configuration names (host_config.h) the way a phone's
// host would, with everything shown in a window of its own drawing.
// - Advertisements: a full-screen overlay with a title, a countdown and a skip button. When the
//   countdown runs out the "watched" callback is posted; the skip button posts "skipped".
//   Readiness calls answer their switch; a switched-off advertisement is not shown (logged).
//   A "paced" advertisement is declined (logged) within adPacingSeconds after any full-screen
//   advertisement ended, as an advertising service's frequency cap does.
// - The banner: a band at the bottom of the screen between its show and hide calls.
// - Analytics calls: one JSON line each in analytics.jsonl in the save folder.
// - Notices (vibration, rating, toasts, notifications …): logged, and shown for a moment as a
//   small toast when the notice asks for it.
// Timers run on real time (simulated in headless runs), so a paused game still sees its
// advertisement end. The overlay is the template named by "overlay" (Engine/HostOverlay), made of
// interface components known only by their registered names; when it cannot be built (no
// interface module, headless tools) the host works the same without drawing.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/host/host.h"
#include "engine/host/host_config.h"

namespace engine {

class AnalyticsLog;

// The root of the overlay template: the parts the host shows and fills in.
class HostOverlay : public Component {
  LOCKUP_COMPONENT(HostOverlay)
 public:
  Ref<SceneObject> ad;           // the full-screen advertisement panel
  Ref<SceneObject> adTitle;      // objects with a Text component
  Ref<SceneObject> adCountdown;
  Ref<SceneObject> adSkip;       // the skip button, shown when the advertisement is skippable
  Ref<SceneObject> banner;
  Ref<SceneObject> bannerText;
  Ref<SceneObject> toast;
  Ref<SceneObject> toastText;

  // The skip button's handler.
  void Skip();
};

class DesktopHost : public Host {
 public:
  DesktopHost(Engine& engine, const EngineSetup& setup);
  ~DesktopHost() override;
  std::string_view kind() const override { return "desktop"; }

  const HostConfig& config() const { return config_; }
  // Turns a switch ("rewarded", "interstitial") on or off for the rest of the run.
  void SetSwitch(const std::string& name, bool on) { config_.switches[name] = on; }

  // The advertisement on screen: its call name, or empty.
  const std::string& adShowing() const { return adCall_; }
  // Paced advertisements declined so far in this run.
  int adsDeclined() const { return declined_; }
  // Whole seconds left on the countdown (0 when none shows).
  int adSecondsLeft() const;
  // Skips the advertisement on screen (the skip button); false when none shows or it can't be skipped.
  bool SkipAd();
  bool bannerShowing() const { return bannerShown_; }
  // The toast on screen, or empty.
  const std::string& toastShowing() const { return toastText_; }

  const AnalyticsLog& analytics() const { return *analytics_; }
  // The overlay object, once built (null when the template could not be built).
  SceneObject* overlayObject() const;

 protected:
  HostValue Answer(std::string_view name, const std::vector<HostValue>& args) override;
  void Tick() override;

 private:
  void ShowAd(const std::string& call, const HostAd& ad);
  void EndAd(bool watched);
  void ShowToast(std::string text, double seconds);
  HostOverlay* Overlay();
  void Refresh();
  void SetText(const Ref<SceneObject>& object, const std::string& text);
  double now() const;

  HostConfig config_;
  std::unique_ptr<AnalyticsLog> analytics_;
  std::string adCall_;
  HostAd ad_;
  double adEnds_ = 0;
  double lastAdEnded_ = -1;  // real time the last full-screen advertisement closed; -1: none yet
  int declined_ = 0;
  int shownSeconds_ = -1;
  bool bannerShown_ = false;
  std::string toastText_;
  double toastEnds_ = 0;
  Ref<HostOverlay> overlay_;
  bool overlayTried_ = false;
  std::vector<std::string> unanswered_;
};

}  // namespace engine
