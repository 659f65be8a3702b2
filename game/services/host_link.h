#pragma once
// The game's side of the host binding: named calls with typed fallbacks.

#include <string>
#include <variant>
#include <vector>

namespace lockup {

using HostArg = std::variant<int, float, std::string>;

class HostLink {
 public:
  static HostLink& Get();

  bool present() const;
  void Command(const std::string& name, const std::vector<HostArg>& args = {});
  int Int(const std::string& name, int fallback);
  bool Bool(const std::string& name, bool fallback);
  float Float(const std::string& name, float fallback);
  std::string Text(const std::string& name, const std::string& fallback);
};

}  // namespace lockup
