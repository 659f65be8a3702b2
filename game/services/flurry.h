#pragma once
// Analytics: events of a title with one named parameter, sent to the host; once-only events are
// remembered in the store for the life of the installation.

#include <string>

#include "game/base/tools.h"

namespace lockup::Flurry {

void LogEventText(const std::string& title, const std::string& name, const std::string& val);
bool LogOnceEventText(const std::string& title, const std::string& name, const std::string& val);

template <typename N, typename V>
void LogEvent(const std::string& title, const N& name, const V& val) {
  LogEventText(title, Tools::Join(name), Tools::Join(val));
}
// Returns whether the event was sent now (false when it had been sent before).
template <typename N, typename V>
bool LogOnceEvent(const std::string& title, const N& name, const V& val) {
  return LogOnceEventText(title, Tools::Join(name), Tools::Join(val));
}

}  // namespace lockup::Flurry
