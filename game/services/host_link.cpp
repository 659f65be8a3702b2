/*
 * Turns typed requests into named host calls. The host is looked up again for every call and
 * HostLink keeps no state, so a host that appears or goes away later is noticed at once.
 */
#include "game/services/host_link.h"

#include "engine/host/host.h"

namespace lockup {

namespace {
// A host that is registered but not present counts as none.
engine::Host* CurrentHost() {
  if (!engine::Engine::HasCurrent()) return nullptr;
  engine::Host* h = engine::Engine::Current().Find<engine::Host>();
  return h && h->present() ? h : nullptr;
}

// Without a host the result is a default HostValue, which the typed getters below turn into the
// caller's fallback. Each argument is passed on with its own type, int, float or string.
engine::HostValue Call(const std::string& name, const std::vector<HostArg>& args = {}) {
  engine::Host* h = CurrentHost();
  if (!h) return {};
  std::vector<engine::HostValue> values;
  for (const HostArg& a : args) std::visit([&](const auto& v) { values.emplace_back(v); }, a);
  return h->CallWith(name, values);
}
}  // namespace

HostLink& HostLink::Get() {
  static HostLink link;
  return link;
}

bool HostLink::present() const { return CurrentHost() != nullptr; }
void HostLink::Command(const std::string& name, const std::vector<HostArg>& args) { Call(name, args); }
int HostLink::Int(const std::string& name, int fallback) { return Call(name).AsInt(fallback); }
bool HostLink::Bool(const std::string& name, bool fallback) { return Call(name).AsBool(fallback); }
float HostLink::Float(const std::string& name, float fallback) { return Call(name).AsFloat(fallback); }
std::string HostLink::Text(const std::string& name, const std::string& fallback) {
  return Call(name).AsString(fallback);
}

}  // namespace lockup
