#pragma once
// What the desktop host answers, as data: content "Engine/Host" (a JSON file), overridden by
// host.json in the save folder (a JSON merge patch: only the keys it names change), then by
// environment switches. The engine knows no call names of its own.
//
//   {
//     "values":    {"getModel": "Desktop", "getScreenWidth": "$screenWidth"},  // fixed answers
//     "switches":  {"rewarded": true, "interstitial": true},                   // LOCKUP_HOST_REWARDED=off …
//     "ready":     {"isAdReady": "rewarded"},          // answers the switch's state
//     "ads":       {"showAd": {"switch": "rewarded", "title": "Video", "seconds": 5, "skippable": true,
//                              "watched": "AdWatched", "skipped": "AdSkipped", "argument": "video"},
//                   "showPage": {..., "paced": true}},   // declined within adPacingSeconds of the last
//     "adPacingSeconds": 60,                              // full-screen advertisement's end
//     "banner":    {"show": "showBanner", "hide": "hideBanner", "text": "Advertisement"},
//     "analytics": {"logEvent": ["event", "parameter", "value"]},  // argument names in the log
//     "notices":   {"vibrate": {"text": "Vibrate {0} ms", "toast": true, "debug": true, "seconds": 1}},
//     "overlay":   "Engine/HostOverlay",
//     "toastSeconds": 2
//   }
//
// "$screenWidth" and "$screenHeight" answer the engine's screen size. {0}, {1} … in notice texts
// are the call's arguments; a notice marked "debug" shows its toast only while the switch "debug"
// is on (the host's debug view, LOCKUP_HOST_DEBUG=on). LOCKUP_HOST_AD_SECONDS overrides every
// advertisement's length.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/host/host_value.h"

namespace engine {

class Engine;

struct HostAd {
  std::string switchName;  // empty: always available
  std::string title;
  double seconds = 5;
  bool skippable = true;
  std::string watched;  // callback after the whole advertisement
  std::string skipped;  // callback after the skip button
  std::string argument;
  bool paced = false;  // not shown within adPacingSeconds after a full-screen advertisement ended
};

struct HostNotice {
  std::string text;  // empty: the call's name and arguments
  bool toast = true;
  bool debug = false;  // the toast shows only in the host's debug view (switch "debug")
  double seconds = 0;  // 0: toastSeconds
};

struct HostConfig {
  std::map<std::string, HostValue, std::less<>> values;
  std::map<std::string, std::string, std::less<>> screenValues;  // call -> "$screenWidth" / "$screenHeight"
  std::map<std::string, bool, std::less<>> switches;
  std::map<std::string, std::string, std::less<>> ready;
  std::map<std::string, HostAd, std::less<>> ads;
  std::string bannerShow, bannerHide, bannerText = "Advertisement";
  std::map<std::string, std::vector<std::string>, std::less<>> analytics;
  std::map<std::string, HostNotice, std::less<>> notices;
  std::string overlay = "Engine/HostOverlay";
  double toastSeconds = 2;
  double adPacingSeconds = 60;

  bool Switch(const std::string& name) const;
};

// The longest an advertisement, a notice or a toast is shown; a longer time is clamped to it.
constexpr double kMaxAdSeconds = 120;
constexpr double kMaxNoticeSeconds = 30;
// The longest quiet time after a full-screen video before the next paced advertisement.
constexpr double kMaxAdPacingSeconds = 3600;

// Reads one layer; problems are appended as "where: reason" and the rest is still read. A missing
// or null section or key takes its default. A time beyond its bound is clamped, noted in
// `warnings` (in `errors` when none is given, as the content check wants).
void ParseHostConfig(const nlohmann::json& j, HostConfig& out, std::vector<std::string>& errors,
                     std::vector<std::string>* warnings = nullptr);

// The layered configuration for an engine: content "Engine/Host", then dataDir/host.json, then
// the environment. Problems are logged with the file and the reason; what can be read is used.
HostConfig LoadHostConfig(Engine& engine, const std::filesystem::path& dataDir);

// A JSON value for a host value (none is null).
nlohmann::json ToJson(const HostValue& v);
HostValue FromJson(const nlohmann::json& j);

}  // namespace engine
