/*
 * Turns vibration calls into on and off times for a vibrator, then lets the desktop host answer
 * every call, vibration or not. Answer sends whatever VibrationPattern returns unless it is empty.
 */
#include "engine/host/web_host.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {
void PageVibrate(const std::vector<int>& pattern) {
#ifdef __EMSCRIPTEN__
  // $0 is a byte address while HEAP32 is indexed in four-byte ints, hence the shift: address 4096
  // is index 1024.
  EM_ASM(
      {
        if (!navigator.vibrate) return;
        var pattern = [];
        for (var i = 0; i < $1; ++i) pattern.push(HEAP32[($0 >> 2) + i]);
        navigator.vibrate(pattern);
      },
      pattern.data(), int(pattern.size()));
#else
  (void)pattern;
#endif
}
}  // namespace

// An empty vibrator is replaced here, so Answer can call vibrator_ without checking it.
WebHost::WebHost(Engine& engine, const EngineSetup& setup, Vibrator vibrator)
    : DesktopHost(engine, setup), vibrator_(vibrator ? std::move(vibrator) : Vibrator(PageVibrate)) {}

std::vector<int> WebHost::VibrationPattern(std::string_view name, const std::vector<HostValue>& args) {
  auto arg = [&](size_t i, int fallback) { return i < args.size() ? int(args[i].AsInt(fallback)) : fallback; };
  if (name == "vibrate") return {std::clamp(arg(0, 0), 0, 10000)};
  if (name == "stopVibrate") return {0};
  if (name == "vibrateWave") {
    std::vector<int> pattern;
    const int pulses = std::clamp(arg(0, 1), 1, 20);
    for (int i = 0; i < pulses; ++i) {
      // Gaps go only between pulses: 3 pulses make 5 entries, 20 make 39.
      if (i) pattern.push_back(kWaveGapMs);
      pattern.push_back(kWavePulseMs);
    }
    return pattern;
  }
  return {};
}

HostValue WebHost::Answer(std::string_view name, const std::vector<HostValue>& args) {
  if (auto pattern = VibrationPattern(name, args); !pattern.empty()) vibrator_(pattern);
  return DesktopHost::Answer(name, args);
}

}  // namespace engine
