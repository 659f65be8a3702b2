/*
 * Checks money levels as raw JSON, before any component is built from them. CheckMoneyLevel walks
 * the object tree and collects a message for each broken requirement, instead of stopping at the
 * first. AddMoneyRules hooks it into the engine's validator, which runs it over the matching level
 * templates.
 */
#include "game/minigames/money/money_rules.h"

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/content/resources.h"
#include "engine/content/validator.h"
#include "engine/core/engine.h"

namespace lockup {

namespace {

using nlohmann::json;

// A field counts as set when it is present and not null; a reference object must also hold a
// non-empty "ref" string. Numbers, arrays and other objects pass as they are.
bool Set(const json& c, const char* field) {
  auto it = c.find(field);
  if (it == c.end() || it->is_null()) return false;
  if (it->is_object() && it->contains("ref")) return (*it)["ref"].is_string() && !(*it)["ref"].get<std::string>().empty();
  if (it->is_string()) return !it->get<std::string>().empty();
  return true;
}

// A missing field and one that is not an array both count as 0, so callers report them alike.
size_t Count(const json& c, const char* field) {
  auto it = c.find(field);
  return it != c.end() && it->is_array() ? it->size() : 0;
}

}  // namespace

std::vector<std::string> CheckMoneyLevel(const std::string& file, const std::string& jsonText) {
  std::vector<std::string> errors;
  // With exceptions turned off, a syntax error yields a discarded value, which the next line
  // reports.
  json root = json::parse(jsonText, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return {file + ": not a JSON object"};
  int managers = 0;
  // A std::function, because the lambda has to call itself for the children.
  std::function<void(const json&, const std::string&)> walk = [&](const json& o, const std::string& path) {
    auto problem = [&](const std::string& type, const std::string& field, const std::string& why) {
      errors.push_back(file + ": object '" + path + "': " + type + "." + field + ": " + why);
    };
    if (auto cs = o.find("components"); cs != o.end() && cs->is_array())
      for (const json& c : *cs) {
        const std::string type = c.value("type", "");
        if (type == "ZhaoYuYouManager") {
          ++managers;
          if (Count(c, "jingChas") == 0) problem(type, "jingChas", "needs at least one officer");
          if (Count(c, "yuYous") == 0) problem(type, "yuYous", "needs at least one inmate");
          if (!Set(c, "player")) problem(type, "player", "missing");
        } else if (type == "PlayerCtrl") {
          for (const char* f : {"mCam", "cameraTrans", "cameraAnim", "cash"})
            if (!Set(c, f)) problem(type, f, "missing");
        } else if (type == "YuYouCtrl") {
          if (!Set(c, "modelTemplate")) problem(type, "modelTemplate", "missing");
          // The field is optional; it is checked only when the level gives it.
          if (c.contains("progressTime") && !(c["progressTime"].is_number() && c["progressTime"].get<double>() > 0))
            problem(type, "progressTime", "must be a positive number");
        } else if (type == "JingChaController") {
          if (!Set(c, "modelTemplate")) problem(type, "modelTemplate", "missing");
          // One point is enough, since an officer with a single point stands there.
          if (Count(c, "movePoints") == 0) problem(type, "movePoints", "needs at least one point");
          if (!Set(c, "viewArea")) problem(type, "viewArea", "missing");
          // JingChaController recolours the first two renderers.
          if (Count(c, "viewRens") < 2) problem(type, "viewRens", "needs at least two cone renderers");
          if (Count(c, "timeDataArr") == 0) problem(type, "timeDataArr", "needs at least one schedule entry");
          else
            for (size_t i = 0; i < c["timeDataArr"].size(); ++i)
              if (Count(c["timeDataArr"][i], "dataArr") == 0)
                problem(type, "timeDataArr[" + std::to_string(i) + "].dataArr", "needs at least one step");
        }
      }
    if (auto ch = o.find("children"); ch != o.end() && ch->is_array())
      for (const json& child : *ch) walk(child, path + "/" + child.value("name", "?"));
  };
  walk(root, root.value("name", "?"));
  // Counted over the whole tree, so both a missing manager and a second one are reported.
  if (managers != 1) errors.push_back(file + ": holds " + std::to_string(managers) + " ZhaoYuYouManager, needs exactly one");
  return errors;
}

void AddMoneyRules(engine::Engine& engine) {
  auto* validator = engine.Find<engine::Validator>();
  if (!validator) return;
  validator->AddRule("money levels", [](engine::Engine& e, std::vector<std::string>& errors) {
    for (const auto& entry : e.Get<engine::Resources>().List()) {
      // Other resources are skipped, so a money level outside this path prefix goes unchecked.
      if (entry.kind != "Template" || !entry.path.starts_with("Levels/Level_12_")) continue;
      // A file that cannot be opened leaves the text empty, and CheckMoneyLevel then reports it as
      // not a JSON object.
      std::ifstream in(entry.file, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      for (auto& problem : CheckMoneyLevel(entry.file.string(), text.str())) errors.push_back(problem);
    }
  });
}

}  // namespace lockup
