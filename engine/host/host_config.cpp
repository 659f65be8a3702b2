/*
 * Builds the host's configuration in layers: the content asset Engine/Host, then host.json from
 * the save folder merged over it, then environment variables. ParseHostConfig turns JSON into
 * typed fields and carries on past a bad entry, collecting messages with the path of the key at
 * fault. LoadHostConfig runs it on the content alone and again on the merged JSON, logs the
 * messages and applies the environment last, so the later layer wins.
 */
#include "engine/host/host_config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/content/json_text.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/core/log.h"

namespace engine {

using json = nlohmann::json;

// An empty name counts as on, so an advertisement that names no switch is not held back by one. A
// name that is not in the table counts as off.
bool HostConfig::Switch(const std::string& name) const {
  if (name.empty()) return true;
  auto it = switches.find(name);
  return it != switches.end() && it->second;
}

json ToJson(const HostValue& v) {
  return std::visit(
      [](const auto& x) -> json {
        using V = std::decay_t<decltype(x)>;
        // A value of none becomes null; the other types convert as they are.
        if constexpr (std::is_same_v<V, std::monostate>) return nullptr;
        else return x;
      },
      v.value());
}

HostValue FromJson(const json& j) {
  if (j.is_boolean()) return j.get<bool>();
  // A number written as 3 becomes an int and 3.0 a float. Null, like a list or an object, gives
  // none.
  if (j.is_number_integer() || j.is_number_unsigned()) return j.get<int>();
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  return {};
}

namespace {

// Checks single JSON values for ParseHostConfig. The readers return true when they have set `out`;
// on a wrong type they add an error and leave `out` alone, so the default already in the field
// stays.
struct Reader {
  std::vector<std::string>& errors;
  std::vector<std::string>* warnings;
  void Error(const std::string& where, const std::string& what) { errors.push_back(where + ": " + what); }
  // A key that is missing or null takes its default.
  static bool Has(const json& j, const char* key) { return j.contains(key) && !j[key].is_null(); }

  bool Object(const json& j, const std::string& where) {
    if (j.is_object()) return true;
    Error(where, "expected an object");
    return false;
  }
  bool String(const json& j, const std::string& where, std::string& out) {
    if (j.is_string()) {
      out = j.get<std::string>();
      return true;
    }
    Error(where, "expected a string");
    return false;
  }
  // A number beyond `max` is clamped to it: a value that large would only hang the game.
  bool Number(const json& j, const std::string& where, double& out, double max, double min = 0) {
    // Written as a negated comparison so that a NaN is refused as well.
    if (!j.is_number() || !(j.get<double>() >= min)) {
      Error(where, "expected a number of at least " + std::to_string(int(min)));
      return false;
    }
    out = j.get<double>();
    if (out > max) {
      std::string what = j.dump() + " is more than " + Text(max) + "; using " + Text(max);
      // A caller that passes no warnings list gets the message among the errors; the value is
      // clamped either way.
      if (warnings) warnings->push_back(where + ": " + what);
      else Error(where, what);
      out = max;
    }
    return true;
  }
  static std::string Text(double v) {
    std::string s = std::to_string(v);
    // Six decimals come out of to_string: "30.000000" is cut to "30." and then to "30", while
    // "2.500000" becomes "2.5". The point stops the cut before it reaches the zero of 30.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  }
  bool Bool(const json& j, const std::string& where, bool& out) {
    if (j.is_boolean()) {
      out = j.get<bool>();
      return true;
    }
    Error(where, "expected true or false");
    return false;
  }
  // Only reports unknown keys, which catches misspellings; the caller still reads the keys it
  // knows.
  void Keys(const json& j, const std::string& where, std::initializer_list<const char*> known) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      for (const char* k : known) ok |= it.key() == k;
      if (!ok) Error(where, "unknown key \"" + it.key() + "\"");
    }
  }
};

}  // namespace

// Writes over what `c` already holds: a key that is missing or null leaves its field as it was.
// Only a top level that is not an object stops the whole parse.
void ParseHostConfig(const json& j, HostConfig& c, std::vector<std::string>& errors,
                     std::vector<std::string>* warnings) {
  Reader r{errors, warnings};
  if (!r.Object(j, "host configuration")) return;
  r.Keys(j, "host configuration",
         {"values", "switches", "ready", "ads", "banner", "analytics", "notices", "overlay", "toastSeconds",
          "adPacingSeconds", "about"});
  if (Reader::Has(j, "values") && r.Object(j["values"], "values")) {
    for (auto& [call, v] : j["values"].items()) {
      std::string where = "values." + call;
      // A string that starts with "$" names a value looked up at the time of the call, not a text
      // to return.
      if (v.is_string() && v.get<std::string>().starts_with("$")) {
        std::string ref = v.get<std::string>();
        if (ref != "$screenWidth" && ref != "$screenHeight") r.Error(where, "unknown value " + ref);
        else c.screenValues[call] = ref;
        // A call is kept in one of the two tables. Answer searches values before screenValues, so
        // an entry left there would hide this one.
        c.values.erase(call);
      } else if (v.is_null() || v.is_primitive()) {
        // A null is stored as none, so the call counts as configured and Answer does not log it as
        // unanswered.
        c.values[call] = FromJson(v);
        c.screenValues.erase(call);
      } else {
        r.Error(where, "expected a bool, number, string or null");
      }
    }
  }
  if (Reader::Has(j, "switches") && r.Object(j["switches"], "switches"))
    for (auto& [name, v] : j["switches"].items()) {
      // Set only when Bool returns true, so it must not be read otherwise.
      bool on;
      if (r.Bool(v, "switches." + name, on)) c.switches[name] = on;
    }
  if (Reader::Has(j, "ready") && r.Object(j["ready"], "ready"))
    for (auto& [call, v] : j["ready"].items()) {
      // The name of the switch whose state answers the call; an empty one answers true, as Switch
      // does.
      std::string name;
      if (r.String(v, "ready." + call, name)) c.ready[call] = name;
    }
  if (Reader::Has(j, "ads") && r.Object(j["ads"], "ads"))
    for (auto& [call, v] : j["ads"].items()) {
      std::string where = "ads." + call;
      if (!r.Object(v, where)) continue;
      r.Keys(v, where, {"switch", "title", "seconds", "skippable", "watched", "skipped", "argument", "paced"});
      // The entry is made before its fields are read, so one bad field costs only that field: the
      // advertisement stays configured with the default in its place.
      HostAd& ad = c.ads[call];
      if (Reader::Has(v, "switch")) r.String(v["switch"], where + ".switch", ad.switchName);
      if (Reader::Has(v, "title")) r.String(v["title"], where + ".title", ad.title);
      if (Reader::Has(v, "seconds")) r.Number(v["seconds"], where + ".seconds", ad.seconds, kMaxAdSeconds);
      if (Reader::Has(v, "skippable")) r.Bool(v["skippable"], where + ".skippable", ad.skippable);
      if (Reader::Has(v, "watched")) r.String(v["watched"], where + ".watched", ad.watched);
      if (Reader::Has(v, "skipped")) r.String(v["skipped"], where + ".skipped", ad.skipped);
      if (Reader::Has(v, "argument")) r.String(v["argument"], where + ".argument", ad.argument);
      if (Reader::Has(v, "paced")) r.Bool(v["paced"], where + ".paced", ad.paced);
      if (ad.watched.empty()) r.Error(where, "needs a \"watched\" callback");
      if (ad.skippable && ad.skipped.empty()) r.Error(where, "is skippable but has no \"skipped\" callback");
    }
  if (Reader::Has(j, "banner") && r.Object(j["banner"], "banner")) {
    const json& b = j["banner"];
    r.Keys(b, "banner", {"show", "hide", "text"});
    if (Reader::Has(b, "show")) r.String(b["show"], "banner.show", c.bannerShow);
    if (Reader::Has(b, "hide")) r.String(b["hide"], "banner.hide", c.bannerHide);
    if (Reader::Has(b, "text")) r.String(b["text"], "banner.text", c.bannerText);
  }
  if (Reader::Has(j, "analytics") && r.Object(j["analytics"], "analytics"))
    for (auto& [call, v] : j["analytics"].items()) {
      std::vector<std::string> names;
      // The list is taken whole or not at all, because names match arguments by position and
      // dropping one would shift the rest. An empty list is accepted.
      bool ok = v.is_array();
      if (ok)
        for (auto& n : v) ok &= n.is_string() && !n.get<std::string>().empty();
      if (!ok) {
        r.Error("analytics." + call, "expected a list of argument names");
        continue;
      }
      for (auto& n : v) names.push_back(n.get<std::string>());
      c.analytics[call] = std::move(names);
    }
  if (Reader::Has(j, "notices") && r.Object(j["notices"], "notices"))
    for (auto& [call, v] : j["notices"].items()) {
      std::string where = "notices." + call;
      HostNotice& n = c.notices[call];
      // Short form: a plain string is the notice's text, and the other settings keep their
      // defaults.
      if (v.is_string()) {
        n.text = v.get<std::string>();
        continue;
      }
      if (!r.Object(v, where)) continue;
      r.Keys(v, where, {"text", "toast", "debug", "seconds"});
      if (Reader::Has(v, "text")) r.String(v["text"], where + ".text", n.text);
      if (Reader::Has(v, "toast")) r.Bool(v["toast"], where + ".toast", n.toast);
      if (Reader::Has(v, "debug")) r.Bool(v["debug"], where + ".debug", n.debug);
      if (Reader::Has(v, "seconds")) r.Number(v["seconds"], where + ".seconds", n.seconds, kMaxNoticeSeconds);
    }
  if (Reader::Has(j, "overlay")) r.String(j["overlay"], "overlay", c.overlay);
  if (Reader::Has(j, "toastSeconds")) r.Number(j["toastSeconds"], "toastSeconds", c.toastSeconds, kMaxNoticeSeconds);
  if (Reader::Has(j, "adPacingSeconds"))
    r.Number(j["adPacingSeconds"], "adPacingSeconds", c.adPacingSeconds, kMaxAdPacingSeconds);
}

namespace {

// "on", "1", "true", "yes" / "off", "0", "false", "no".
bool ParseSwitch(std::string v, bool& out) {
  // The cast is needed because tolower is undefined for a negative char.
  for (char& ch : v) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  // An unknown word leaves `out` alone, so the caller's switch keeps its configured state.
  if (v == "on" || v == "1" || v == "true" || v == "yes") out = true;
  else if (v == "off" || v == "0" || v == "false" || v == "no") out = false;
  else return false;
  return true;
}

}  // namespace

// Renames a file to <file>.corrupt-YYYYMMDD-HHMMSS (-2, -3... when taken); empty when it cannot.
static std::filesystem::path SetAside(const std::filesystem::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = file.string() + ".corrupt-" + stamp;
  // The stamp counts whole seconds, so the number matters only when a name from the same second is
  // taken. After 99 names it gives up.
  for (int n = 1; n < 100; ++n) {
    std::filesystem::path dest = n == 1 ? base : base + "-" + std::to_string(n);
    std::error_code ec;
    // Tested first because a rename would replace an existing file of that name.
    if (std::filesystem::exists(dest, ec)) continue;
    std::filesystem::rename(file, dest, ec);
    // A failed rename ends the search; another name is not tried.
    return ec ? std::filesystem::path() : dest;
  }
  return {};
}

HostConfig LoadHostConfig(Engine& engine, const std::filesystem::path& dataDir) {
  json merged = json::object();
  // Stands in for the file name in messages when the asset's file is not known.
  std::string contentFile = "content Engine/Host";
  if (auto* res = engine.Find<Resources>()) {
    if (auto file = res->FileOf<JsonAsset>("Engine/Host")) contentFile = file->string();
    if (auto asset = res->Load<JsonAsset>("Engine/Host"); asset && asset->data) merged = *asset->data;
    else log::Warn("No host configuration (Engine/Host); the host answers nothing");
  }
  HostConfig config;
  std::vector<std::string> errors, warnings;
  // The content is parsed by itself first: its messages then name the right file, and this result
  // is what remains when host.json is missing or ignored.
  ParseHostConfig(merged, config, errors, &warnings);
  for (auto& e : errors) log::Error("Host configuration ", contentFile, ": ", e);
  for (auto& w : warnings) log::Warn("Host configuration ", contentFile, ": ", w);

  if (!dataDir.empty()) {
    auto file = dataDir / "host.json";
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
      std::string bytes, error;
      json patch;
      bool malformed = false;
      if (ReadFile(file, bytes, error)) {
        malformed = !ParseJsonText(bytes, patch, error);
        // Only a file that was read but does not hold a JSON object is moved aside; one that could
        // not be read stays where it is.
        if (!malformed && !patch.is_object()) malformed = true, error = "expected an object";
      }
      if (malformed) {
        // Set aside like a corrupt store, so that one bad file does not spoil every start.
        auto aside = SetAside(file);
        log::Error("Host configuration ", file.string(), " ignored: ", error,
                   aside.empty() ? "; it could not be moved aside" : "; moved it aside to " + aside.string());
      } else if (!error.empty()) {
        log::Error("Host configuration ", file.string(), " ignored: ", error);
      } else {
        json layered = merged;
        // Objects merge key by key, so {"switches": {"debug": true}} changes that switch and keeps
        // the others. A null in the patch removes the key, and a list replaces the whole list.
        layered.merge_patch(patch);
        // Starts from a fresh configuration, since entries the patch removed would otherwise
        // linger from the first parse.
        HostConfig c2;
        std::vector<std::string> e2, w2;
        ParseHostConfig(layered, c2, e2, &w2);
        // The merged JSON repeats the content's own mistakes, so messages logged above are left
        // out and the rest are put down to host.json.
        for (auto& e : e2)
          if (std::find(errors.begin(), errors.end(), e) == errors.end())
            log::Error("Host configuration ", file.string(), ": ", e);
        for (auto& w : w2)
          if (std::find(warnings.begin(), warnings.end(), w) == warnings.end())
            log::Warn("Host configuration ", file.string(), ": ", w);
        config = std::move(c2);
      }
    }
  }

  // Only switches the configuration lists can be set this way: "rewarded" is read from
  // LOCKUP_HOST_REWARDED. This comes after both files so that it overrides them.
  for (auto& [name, on] : config.switches) {
    std::string var = "LOCKUP_HOST_";
    for (char ch : name) var += char(std::toupper(static_cast<unsigned char>(ch)));
    if (const char* v = std::getenv(var.c_str())) {
      if (!ParseSwitch(v, on)) log::Error(var, "=", v, " ignored: expected on or off");
    }
  }
  if (const char* v = std::getenv("LOCKUP_HOST_AD_SECONDS")) {
    char* end = nullptr;
    double s = std::strtod(v, &end);
    // The whole text must be a number: "5" is taken, while "5s" stops at the s and is refused, as
    // is a negative number.
    if (end && *end == '\0' && s >= 0) {
      if (s > kMaxAdSeconds) log::Warn("LOCKUP_HOST_AD_SECONDS=", v, " is more than ", kMaxAdSeconds, "; using ", kMaxAdSeconds);
      // Replaces the length of each configured advertisement, whatever its own "seconds" says,
      // under the same upper limit.
      for (auto& [call, ad] : config.ads) ad.seconds = std::min(s, kMaxAdSeconds);
    } else {
      log::Error("LOCKUP_HOST_AD_SECONDS=", v, " ignored: expected a number of seconds");
    }
  }
  return config;
}

}  // namespace engine
