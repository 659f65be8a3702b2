#include "game/services/host_link.h"

namespace lockup {

// Until the engine's host binding is wired, there is no host: every query gives its fallback.
HostLink& HostLink::Get() {
  static HostLink link;
  return link;
}

bool HostLink::present() const { return false; }
void HostLink::Command(const std::string&, const std::vector<HostArg>&) {}
int HostLink::Int(const std::string&, int fallback) { return fallback; }
bool HostLink::Bool(const std::string&, bool fallback) { return fallback; }
float HostLink::Float(const std::string&, float fallback) { return fallback; }
std::string HostLink::Text(const std::string&, const std::string& fallback) { return fallback; }

}  // namespace lockup
