/*
 * Carries game requests to the host through HostLink and brings the host's callbacks back to
 * static handlers. The requests are static and need no Platform object; the object exists for the
 * callbacks and for the application's focus and quit events. Those events set the notification
 * alarm when the player leaves and cancel it on return. g_instance tracks the single live object,
 * which Instance creates on demand and Awake guards against duplicates.
 */
#include "game/services/platform.h"

#include "engine/content/registry.h"
#include "engine/core/input.h"
#include "game/services/prefs_manager.h"
#include "game/services/host_link.h"

namespace lockup {

namespace {
engine::Ref<Platform> g_instance;

HostLink& host() { return HostLink::Get(); }
}  // namespace

// The handlers are static, so they outlast the Platform object. They are not cleared after a call:
// whoever sets one must replace or empty it to stop being called.
Platform::Action Platform::interstitialAdClosed;
Platform::Action Platform::videoAdsClosed;
Platform::Action Platform::videoAdsSkipped;

// Tries the recorded instance, then one already in the scene, and only then creates one. The
// object's name matters, because the host addresses its callbacks to "Platform".
Platform* Platform::Instance() {
  if (Platform* p = g_instance.get()) return p;
  engine::Engine& e = engine::Engine::Current();
  if (Platform* found = e.scene().FindObjectOfType<Platform>(true)) return found;
  engine::SceneObject& o = e.scene().CreateObject("Platform");
  o.DontDestroyOnLoad();
  return o.AddComponent<Platform>();
}

// The first object to awake wins. A later one destroys its own object and returns before OnAwake,
// leaving g_instance untouched.
void Platform::Awake() {
  CacheObject();
  if (Platform* existing = g_instance.get(); existing && existing != this) {
    engine::log::Warn("There is already an instance created (", existing->object().name(), "). Destroying new one.");
    scene().Destroy(GO);
    return;
  }
  g_instance = this;
  GO->DontDestroyOnLoad();
  OnAwake();
}

void Platform::Start() { CancelNotification(); }

// The alarm is pending only while the player is away, and Start cancels one left from the previous
// run.
void Platform::OnApplicationFocus(bool focused) {
  if (focused) CancelNotification();
  else SetNotificationAlarm();
}

// The reference is cleared only if it is this object, so a duplicate that is quitting cannot drop
// the real instance.
void Platform::OnApplicationQuit() {
  SetNotificationAlarm();
  if (g_instance.get() == this) g_instance.reset();
  scene().Destroy(GO);
}

namespace {
// Needs a host, a PrefsManager and the player's vibration setting; if one is missing, the request
// is silently skipped.
bool VibrationAllowed() {
  PrefsManager* prefs = PrefsManager::Instance();
  return host().present() && prefs && prefs->IsVibrateOn();
}
}  // namespace

void Platform::Vibrate(int mill, int am) {
  if (VibrationAllowed()) host().Command("vibrate", {mill, am});
}
void Platform::VibrateWave(int repeat) {
  if (VibrationAllowed()) host().Command("vibrateWave", {repeat});
}
// Does not ask VibrationAllowed, so a running vibration can be stopped even after the setting was
// turned off.
void Platform::StopVibrate() { host().Command("stopVibrate"); }
// The fallback 26 passes both API level tests in Phone::Measure, so without a host the tier
// depends on graphics memory and screen height.
int Platform::GetAPILevel() { return host().Int("getAPILevel", 26); }
std::string Platform::GetPhoneModel() { return host().Text("getModel", ""); }
long Platform::GetPhoneMemory() { return host().Int("getPhoneMemory", 400); }
void Platform::ForceShowAdsBannner() { host().Command("internalShowAdsBanner"); }
void Platform::ForceHideAdsBannner() { host().Command("internalHideAdsBanner"); }
void Platform::ShowAdsInterstitial() { host().Command("internalShowAdsInterstitial"); }
// Without a host no advertisement is ever reported ready.
bool Platform::HasInterstitialAdsReady() { return host().Bool("internalHasInterstitialAdsReady", false); }
void Platform::ShowVideoAds() { host().Command("internalShowVideoAds"); }
bool Platform::IsVideoAdsReady() { return host().Bool("internalIsVideoAdsReady", false); }
void Platform::HideFakeLoading() { host().Command("internalHideFakeLoading"); }
void Platform::Rating() { host().Command("internalRating"); }
// Without a host the network counts as reachable.
bool Platform::CheckNetworkAccess() { return host().Bool("CheckNetworkAccess", true); }
void Platform::ToastLong(const std::string& toastString) { host().Command("showToastLong", {toastString}); }
void Platform::ToastShort(const std::string& toastString) { host().Command("showToastShort", {toastString}); }
int Platform::GetABType() { return host().Int("getABType", 0); }
// The fallback is worked out before the call, so a current engine with a Screen is needed even
// when the host answers. The same holds for the height.
int Platform::GetScreenWidth() {
  return host().Int("getScreenWidth", engine::Engine::Current().Get<engine::Screen>().width);
}
int Platform::GetScreenHeight() {
  return host().Int("getScreenHeight", engine::Engine::Current().Get<engine::Screen>().height);
}
int Platform::GetTestType() { return host().Int("getTestType", 1); }
int Platform::GetLevelType() { return host().Int("getLevelType", 2); }
bool Platform::IsFirstInstall() { return host().Bool("internalIsFirstInstall", true); }
float Platform::GetTimePassed() { return host().Float("internalGetTimePassed", 0); }
void Platform::FlurryLogEvent(const std::string& eventName) { host().Command("flurryLogEvent", {eventName}); }
// The host receives the three texts by position, so their order must stay. Flurry sends its events
// through here.
void Platform::FlurryLogEventMap(const std::string& title, const std::string& name, const std::string& value) {
  host().Command("flurryLogEventMap", {title, name, value});
}
void Platform::SetNotificationAlarm() { host().Command("setNotificationAlarm"); }
void Platform::CancelNotification() { host().Command("cancelNotification"); }

// The host's text argument is ignored in all three callbacks, and a handler that was never set is
// skipped.
void Platform::InterstitialAdClosedCallBack(const std::string&) {
  if (interstitialAdClosed) interstitialAdClosed();
}
void Platform::VideoAdsClosedCallBack(const std::string&) {
  if (videoAdsClosed) videoAdsClosed();
}
void Platform::VideoAdsSkippedCallBack(const std::string&) {
  if (videoAdsSkipped) videoAdsSkipped();
}

// The host finds these methods by the registered names, so renaming one here breaks its callback
// unless the host changes too.
void Platform::Register(engine::TypeRegistry& registry) {
  registry.Register<Platform>()
      .Method("InterstitialAdClosedCallBack", &Platform::InterstitialAdClosedCallBack)
      .Method("VideoAdsClosedCallBack", &Platform::VideoAdsClosedCallBack)
      .Method("VideoAdsSkippedCallBack", &Platform::VideoAdsSkippedCallBack);
}

}  // namespace lockup
