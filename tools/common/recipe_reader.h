#pragma once
// What both art generators share when they read a recipe file: failing with the file, the place
// and the reason, and the checks of keys and strings. Error is the tool's own exception type.

#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace tools {

template <typename Error>
class RecipeReader {
 public:
  explicit RecipeReader(std::string file) : file_(std::move(file)) {}

 protected:
  using json = nlohmann::json;

  [[noreturn]] void fail(const std::string& where, const std::string& reason) const {
    throw Error(file_ + ": " + (where.empty() ? "" : where + ": ") + reason);
  }
  const json& need(const json& j, const char* key, const std::string& where) const {
    if (!j.is_object() || !j.contains(key)) fail(where, std::string("missing '") + key + "'");
    return j[key];
  }
  void expectKeys(const json& j, const std::set<std::string>& keys, const std::string& where) const {
    if (!j.is_object()) fail(where, "must be an object");
    for (auto& [key, value] : j.items())
      if (!keys.count(key)) fail(where, "unknown key '" + key + "'");
  }
  std::string str(const json& j, const std::string& where, const char* what) const {
    if (!j.is_string()) fail(where, std::string("'") + what + "' must be a string");
    return j.get<std::string>();
  }

  std::string file_;
};

}  // namespace tools
