/*
 * Reads a HostValue as a wanted type or as text. The As methods look at the stored alternative and
 * return the fallback on a mismatch; just int and float convert into each other, so AsInt on true
 * gives the fallback, not 1.
 */
#include "engine/host/host_value.h"

#include <cmath>
#include <sstream>

namespace engine {

bool HostValue::AsBool(bool fallback) const {
  if (auto* b = std::get_if<bool>(&value_)) return *b;
  return fallback;
}

int HostValue::AsInt(int fallback) const {
  if (auto* i = std::get_if<int>(&value_)) return *i;
  // The cast drops the fraction, so 2.9 gives 2 and -2.9 gives -2. Infinity and NaN have no int
  // value and take the fallback.
  if (auto* f = std::get_if<float>(&value_); f && std::isfinite(*f)) return int(*f);
  return fallback;
}

float HostValue::AsFloat(float fallback) const {
  if (auto* f = std::get_if<float>(&value_)) return *f;
  if (auto* i = std::get_if<int>(&value_)) return float(*i);
  return fallback;
}

std::string HostValue::AsString(const std::string& fallback) const {
  if (auto* s = std::get_if<std::string>(&value_)) return *s;
  return fallback;
}

std::string HostValue::ToString() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) return "none";
        else if constexpr (std::is_same_v<V, bool>) return v ? "true" : "false";
        else if constexpr (std::is_same_v<V, std::string>) return "\"" + v + "\"";
        else {
          std::ostringstream out;
          out << v;
          return out.str();
        }
      },
      value_);
}

}  // namespace engine
