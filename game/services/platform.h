#pragma once
// The bridge to the host application: advertisements, analytics delivery, vibration, rating,
// notifications and device facts by named calls, and the host's callbacks by name on the scene
// object "Platform". Without a host every query gives its fixed fallback and commands do nothing.

#include <functional>
#include <string>

#include "game/base/base_behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class Platform : public BaseBehaviour {
  LOCKUP_COMPONENT(Platform)

 public:
  using Action = std::function<void()>;

  static Platform* Instance();
  static Action interstitialAdClosed;
  static Action videoAdsClosed;
  static Action videoAdsSkipped;

  static void Vibrate(int mill, int am = 20);
  static void VibrateWave(int repeat);
  static void StopVibrate();
  static int GetAPILevel();
  static std::string GetPhoneModel();
  static long GetPhoneMemory();
  static void ForceShowAdsBannner();
  static void ForceHideAdsBannner();
  static void ShowAdsInterstitial();
  static bool HasInterstitialAdsReady();
  static void ShowVideoAds();
  static bool IsVideoAdsReady();
  static void HideFakeLoading();
  static void Rating();
  static bool CheckNetworkAccess();
  static void ToastLong(const std::string& toastString);
  static void ToastShort(const std::string& toastString);
  static int GetABType();
  static int GetScreenWidth();
  static int GetScreenHeight();
  static int GetTestType();
  static int GetLevelType();
  static bool IsFirstInstall();
  static float GetTimePassed();
  static void FlurryLogEvent(const std::string& eventName);
  static void FlurryLogEventMap(const std::string& title, const std::string& name, const std::string& value);
  static void SetNotificationAlarm();
  static void CancelNotification();

  // Host callbacks, delivered by name.
  void InterstitialAdClosedCallBack(const std::string& adsType);
  void VideoAdsClosedCallBack(const std::string& adsType);
  void VideoAdsSkippedCallBack(const std::string& adsType);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Awake() override;
  void Start() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;
};

}  // namespace lockup
