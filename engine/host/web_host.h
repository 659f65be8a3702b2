#pragma once
// The page's host: the desktop host's pretend advertisements, banner, analytics and notices,
// with vibration sent to the page's vibration call (navigator.vibrate) where the browser has one.
// "vibrate" [ms, strength] buzzes once for ms; "vibrateWave" [n] buzzes n short pulses
// (kWavePulseMs on, kWaveGapMs off); "stopVibrate" stops. The notices are logged as on the desktop.

#include <functional>
#include <vector>

#include "engine/host/desktop_host.h"

namespace engine {

class WebHost : public DesktopHost {
 public:
  // The page's vibration call: alternating on and off times in ms ({0} stops).
  using Vibrator = std::function<void(const std::vector<int>& pattern)>;
  static constexpr int kWavePulseMs = 150, kWaveGapMs = 100;

  // Without a vibrator, the page's own (none off the page).
  WebHost(Engine& engine, const EngineSetup& setup, Vibrator vibrator = nullptr);
  std::string_view kind() const override { return "web"; }

  // The pattern a vibration call sends; empty when the call is not one.
  static std::vector<int> VibrationPattern(std::string_view name, const std::vector<HostValue>& args);

 protected:
  HostValue Answer(std::string_view name, const std::vector<HostValue>& args) override;

 private:
  Vibrator vibrator_;
};

}  // namespace engine
