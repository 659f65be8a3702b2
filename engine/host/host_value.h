#pragma once
// A value passed to or returned by the host: none, bool, int, float or string.

#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace engine {

class HostValue {
 public:
  using Variant = std::variant<std::monostate, bool, int, float, std::string>;

  HostValue() = default;
  HostValue(std::monostate) {}
  template <typename T>
    requires std::is_same_v<T, bool>
  HostValue(T b) : value_(b) {}
  template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  HostValue(T i) : value_(int(i)) {}
  template <typename T>
    requires std::is_floating_point_v<T>
  HostValue(T f) : value_(float(f)) {}
  HostValue(std::string s) : value_(std::move(s)) {}
  HostValue(std::string_view s) : value_(std::string(s)) {}
  HostValue(const char* s) : value_(std::string(s ? s : "")) {}

  const Variant& value() const { return value_; }
  bool isNone() const { return std::holds_alternative<std::monostate>(value_); }
  bool isBool() const { return std::holds_alternative<bool>(value_); }
  bool isInt() const { return std::holds_alternative<int>(value_); }
  bool isFloat() const { return std::holds_alternative<float>(value_); }
  bool isString() const { return std::holds_alternative<std::string>(value_); }

  // The value when it has that type (numbers convert between int and float), else fallback.
  bool AsBool(bool fallback) const;
  int AsInt(int fallback) const;
  float AsFloat(float fallback) const;
  std::string AsString(const std::string& fallback) const;

  // For logs: none, true, 30, 1.5, "text".
  std::string ToString() const;

  friend bool operator==(const HostValue& a, const HostValue& b) { return a.value_ == b.value_; }

 private:
  Variant value_;
};

}  // namespace engine
