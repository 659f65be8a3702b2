/*
 * Answers the game's named calls from the configuration's tables and plays out advertisements,
 * toasts and the banner. A call comes in through Answer, which changes the state (adCall_,
 * toastText_, bannerShown_) and calls Refresh to copy it to the overlay objects; Tick later ends
 * whatever has run its time. The timing and the callbacks depend on that state and not on the
 * overlay, so they work when nothing can be drawn. A non-empty adCall_ means an advertisement is
 * up and the engine was paused for it.
 */
#include "engine/host/desktop_host.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/content/load_context.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/setup.h"
#include "engine/host/analytics_log.h"

namespace engine {

namespace {

class FieldContext : public LoadContext {
 public:
  using LoadContext::LoadContext;
  // The only field loaded with this context is a plain text, which has no scene path to look up.
  SceneObject* ResolvePath(const std::string&) override { return nullptr; }
};

std::string Plain(const HostValue& v) { return v.isString() ? v.AsString("") : v.ToString(); }

// "Vibrate {0} ms" with the call's arguments; an empty text names the call and its arguments.
std::string Format(const std::string& text, std::string_view call, const std::vector<HostValue>& args) {
  if (text.empty()) {
    std::string out(call);
    out += "(";
    for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i].ToString();
    return out + ")";
  }
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      size_t close = text.find('}', i);
      // Only digits between the braces make a placeholder, so "{}" and "{x}" stay as written. In
      // "Vibrate {0} ms" the brace is at 8 and close at 10, so index is 0 and the first argument
      // goes in; setting i to 10 resumes after the brace. An index past the arguments inserts
      // nothing.
      if (close != std::string::npos && close > i + 1 &&
          text.find_first_not_of("0123456789", i + 1) == close) {
        size_t index = std::stoul(text.substr(i + 1, close - i - 1));
        out += index < args.size() ? Plain(args[index]) : "";
        i = close;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

void HostOverlay::Skip() {
  // With another kind of host the cast gives null and the button does nothing.
  if (auto* host = dynamic_cast<DesktopHost*>(engine().Find<Host>())) host->SkipAd();
}

DesktopHost::DesktopHost(Engine& engine, const EngineSetup& setup)
    : Host(engine), config_(LoadHostConfig(engine, setup.dataDir)) {
  analytics_ = std::make_unique<AnalyticsLog>(setup.dataDir.empty() ? std::filesystem::path()
                                                                    : setup.dataDir / "analytics.jsonl");
  if (setup.dataDir.empty()) log::Info("Host: no save folder; analytics events are not kept");
}

DesktopHost::~DesktopHost() = default;

double DesktopHost::now() const { return engine().clock().realTime(); }

int DesktopHost::adSecondsLeft() const {
  if (adCall_.empty()) return 0;
  // Rounds up, so 4.2 s left shows as 5 and the count reaches 0 only at the end. The 1e-9 keeps a
  // rounding error from adding a second: 3.0000000001 still shows 3.
  return std::max(0, int(std::ceil(adEnds_ - now() - 1e-9)));
}

// The first table that holds the name wins, in the order tested here. Readiness calls and the two
// value tables give a result; analytics, advertisements, the banner and notices act and return
// none.
HostValue DesktopHost::Answer(std::string_view name, const std::vector<HostValue>& args) {
  if (auto a = config_.analytics.find(name); a != config_.analytics.end()) {
    analytics_->Write(name, a->second, args, engine().clock().frameCount());
    return {};
  }
  if (auto r = config_.ready.find(name); r != config_.ready.end()) return config_.Switch(r->second);
  if (auto ad = config_.ads.find(name); ad != config_.ads.end()) {
    ShowAd(ad->first, ad->second);
    return {};
  }
  if (!config_.bannerShow.empty() && name == config_.bannerShow) {
    if (!bannerShown_) log::Info("Host: banner shown");
    bannerShown_ = true;
    Refresh();
    return {};
  }
  if (!config_.bannerHide.empty() && name == config_.bannerHide) {
    if (bannerShown_) log::Info("Host: banner hidden");
    bannerShown_ = false;
    Refresh();
    return {};
  }
  if (auto n = config_.notices.find(name); n != config_.notices.end()) {
    std::string text = Format(n->second.text, name, args);
    log::Info("Host: ", text);
    // The log line above is written either way; a debug notice becomes a toast only while the
    // "debug" switch is on.
    if (n->second.toast && (!n->second.debug || config_.Switch("debug")))
      ShowToast(text, n->second.seconds > 0 ? n->second.seconds : config_.toastSeconds);
    return {};
  }
  if (auto v = config_.values.find(name); v != config_.values.end()) return v->second;
  if (auto s = config_.screenValues.find(name); s != config_.screenValues.end()) {
    const Screen* screen = engine().Find<Screen>();
    if (!screen) return {};
    // ParseHostConfig lets only "$screenWidth" and "$screenHeight" into this table, so anything
    // else here is the height.
    return s->second == "$screenWidth" ? screen->width : screen->height;
  }
  // Remembered by name, so a call made every frame is logged once.
  std::string key(name);
  if (std::find(unanswered_.begin(), unanswered_.end(), key) == unanswered_.end()) {
    unanswered_.push_back(key);
    log::Info("Host: no answer configured for '", key, "'; it gets none");
  }
  return {};
}

// A refusal here posts no callback: the game hears "watched" or "skipped" only for an
// advertisement that was really shown.
void DesktopHost::ShowAd(const std::string& call, const HostAd& ad) {
  if (!config_.Switch(ad.switchName)) {
    log::Warn("Host: ", call, " while '", ad.switchName, "' advertisements are switched off; nothing shown");
    return;
  }
  if (!adCall_.empty()) {
    log::Warn("Host: ", call, " while ", adCall_, " is still on screen; ignored");
    return;
  }
  // A negative lastAdEnded_ means none has ended yet. The time counts from the end of any
  // advertisement, paced or not: with a pacing of 30 s and an end at 100, a paced call at 120 is
  // declined and one at 130 is shown.
  if (ad.paced && lastAdEnded_ >= 0 && now() - lastAdEnded_ < config_.adPacingSeconds) {
    ++declined_;
    log::Warn("Host: declined ", call, ": ", int(now() - lastAdEnded_), " s after the last full-screen advertisement, ",
              "under the ", config_.adPacingSeconds, " s pacing");
    return;
  }
  adCall_ = call;
  ad_ = ad;
  adEnds_ = now() + ad.seconds;
  // No countdown value equals -1, so Tick keeps calling Refresh until an overlay has taken the
  // number.
  shownSeconds_ = -1;
  // A phone pauses the app behind a full-screen advertisement: nothing of the game moves on.
  engine().SetPaused(true);
  log::Info("Host: showing ", ad.title.empty() ? call : ad.title, " for ", ad.seconds, " s");
  Refresh();
}

bool DesktopHost::SkipAd() {
  if (adCall_.empty() || !ad_.skippable) return false;
  EndAd(false);
  return true;
}

// Closes the advertisement and starts the pacing time, for a skipped one too. When Tick calls
// this, the callback goes out in the same input phase, because Host delivers the queue right after
// Tick.
void DesktopHost::EndAd(bool watched) {
  // Refers into ad_, which is left as it is when adCall_ is cleared, so the name is still there
  // for Post below.
  const std::string& callback = watched ? ad_.watched : ad_.skipped;
  log::Info("Host: ", adCall_, watched ? " watched" : " skipped", " -> ", callback, "(\"", ad_.argument, "\")");
  adCall_.clear();
  lastAdEnded_ = now();
  engine().SetPaused(false);
  Refresh();
  Post(callback, ad_.argument);
}

// A new toast replaces the one on screen and starts its own time.
void DesktopHost::ShowToast(std::string text, double seconds) {
  toastText_ = std::move(text);
  toastEnds_ = now() + seconds;
  Refresh();
}

void DesktopHost::Tick() {
  if (!adCall_.empty() && now() + 1e-9 >= adEnds_) EndAd(true);
  // Redraws only when the whole second shown has changed, not on every frame.
  if (!adCall_.empty() && adSecondsLeft() != shownSeconds_) Refresh();
  if (!toastText_.empty() && now() + 1e-9 >= toastEnds_) {
    toastText_.clear();
    Refresh();
  }
}

SceneObject* DesktopHost::overlayObject() const {
  HostOverlay* o = overlay_.get();
  return o ? &o->object() : nullptr;
}

HostOverlay* DesktopHost::Overlay() {
  if (HostOverlay* o = overlay_.get(); o && !o->destroying()) return o;
  if (overlayTried_ || config_.overlay.empty()) return nullptr;
  overlayTried_ = true;  // one attempt per run: a broken template is reported once
  Resources* res = engine().Find<Resources>();
  std::shared_ptr<Template> tpl = res ? res->Load<Template>(config_.overlay) : nullptr;
  if (!tpl) {
    log::Warn("Host: no overlay template '", config_.overlay, "'; advertisements and toasts are not drawn");
    return nullptr;
  }
  // Checked before anything is built, so a template with errors leaves no objects in the scene.
  std::vector<std::string> errors = CheckTemplate(engine(), *tpl);
  if (!errors.empty()) {
    log::Warn("Host: overlay template '", config_.overlay, "' cannot be built (", errors.front(),
              "); advertisements and toasts are not drawn");
    return nullptr;
  }
  SceneObject* root = Instantiate(engine().scene(), *tpl);
  HostOverlay* o = root ? root->GetComponent<HostOverlay>() : nullptr;
  if (!o) {
    log::Warn("Host: overlay template '", config_.overlay, "' has no HostOverlay at its root; not drawn");
    if (root) engine().scene().Destroy(root);
    return nullptr;
  }
  root->DontDestroyOnLoad();
  overlay_ = o;
  overlayTried_ = false;  // a destroyed overlay may be built again
  return o;
}

// Reaches the text through the registry by the names "Text" and "text", so this code needs no
// interface type. If the object, component, type or field is missing, the text is quietly left
// unset.
void DesktopHost::SetText(const Ref<SceneObject>& object, const std::string& text) {
  SceneObject* o = object.get();
  if (!o) return;
  Component* c = o->GetComponent("Text");
  TypeRegistry* registry = engine().Find<TypeRegistry>();
  const TypeInfo* type = c && registry ? registry->TypeOf(*c) : nullptr;
  const FieldInfo* field = type ? type->FindField("text") : nullptr;
  if (!field) return;
  FieldContext ctx(engine().Get<Resources>(), "host overlay");
  field->load(*c, nlohmann::json(text), ctx);
}

void DesktopHost::Refresh() {
  const bool wanted = !adCall_.empty() || bannerShown_ || !toastText_.empty();
  // The overlay is built only once there is something to show; with nothing to show, an existing
  // one just has its parts hidden.
  HostOverlay* o = wanted ? Overlay() : overlay_.get();
  if (!o) return;
  auto show = [](const Ref<SceneObject>& part, bool on) {
    if (SceneObject* p = part.get(); p && p->activeSelf() != on) p->SetActive(on);
  };
  show(o->ad, !adCall_.empty());
  if (!adCall_.empty()) {
    // Tick compares against this to know when the number on screen is out of date.
    shownSeconds_ = adSecondsLeft();
    SetText(o->adTitle, ad_.title);
    SetText(o->adCountdown, std::to_string(shownSeconds_));
    show(o->adSkip, ad_.skippable);
  }
  show(o->banner, bannerShown_);
  if (bannerShown_) SetText(o->bannerText, config_.bannerText);
  show(o->toast, !toastText_.empty());
  if (!toastText_.empty()) SetText(o->toastText, toastText_);
}

}  // namespace engine
