/*
 * Passes analytics events on to Platform and keeps a marker in the prefs for each once-only event.
 */
#include "game/services/flurry.h"

#include "engine/prefs/prefs.h"
#include "game/services/platform.h"

namespace lockup::Flurry {

void LogEventText(const std::string& title, const std::string& name, const std::string& val) {
  Platform::FlurryLogEventMap(title, name, val);
}

bool LogOnceEventText(const std::string& title, const std::string& name, const std::string& val) {
  engine::Prefs& prefs = engine::Engine::Current().Get<engine::Prefs>();
  // The value is part of the marker, so each new value is sent once: PhoneQuality, Mid and 1 give
  // PhoneQuality_Mid_1.
  std::string marker = title + "_" + name + "_" + val;
  if (prefs.HasKey(marker)) return false;
  prefs.SetInt(marker, 1);  // first, so a lost host never gets the event twice
  LogEventText(title, name, val);
  return true;
}

}  // namespace lockup::Flurry
