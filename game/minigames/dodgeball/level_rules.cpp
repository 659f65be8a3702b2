#include "game/minigames/dodgeball/level_rules.h"

#include <nlohmann/json.hpp>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/content/validator.h"
#include "game/minigames/dodgeball/za_ren_manager.h"

namespace lockup {

namespace {

const char* const kParts[] = {"spinBottle", "startPoint", "endPoint", "camCtrl", "runCam", "aimLine", "ball",
                              "runner", "guangQuan", "lanQiuShengCheng", "lanQiuMingZhong"};
struct Counted {
  const char* field;
  size_t count;
};
const Counted kLists[] = {{"runners", 4}, {"spinPoses", 5}};

bool Empty(const nlohmann::json& v) {
  if (v.is_null()) return true;
  if (v.is_string()) return v.get<std::string>().empty();
  if (v.is_object() && v.contains("ref")) return !v["ref"].is_string();
  return false;
}

}  // namespace

std::vector<std::string> CheckZaRenLevel(const nlohmann::json& root, const std::string& file) {
  std::vector<std::string> errors;
  if (!root.is_object() || !root.contains("components") || !root["components"].is_array()) return errors;
  const std::string object = root.value("name", std::string("(root)"));
  for (const nlohmann::json& c : root["components"]) {
    if (!c.is_object() || c.value("type", std::string()) != ZaRenManager::kTypeName) continue;
    const std::string at = file + ": " + object + ": ZaRenManager: ";
    for (const char* field : kParts)
      if (!c.contains(field) || Empty(c[field])) errors.push_back(at + field + ": not set (the match needs it)");
    for (const Counted& list : kLists) {
      if (!c.contains(list.field) || !c[list.field].is_array()) {
        errors.push_back(at + list.field + ": not set (needs exactly " + std::to_string(list.count) + ")");
        continue;
      }
      const nlohmann::json& items = c[list.field];
      if (items.size() != list.count)
        errors.push_back(at + list.field + ": holds " + std::to_string(items.size()) + ", needs exactly " +
                         std::to_string(list.count));
      for (size_t i = 0; i < items.size(); ++i)
        if (Empty(items[i])) errors.push_back(at + list.field + "[" + std::to_string(i) + "]: not set");
    }
  }
  return errors;
}

void AddZaRenLevelRule(engine::Engine& engine) {
  engine.Get<engine::Validator>().AddRule("dodgeball levels", [](engine::Engine& e, std::vector<std::string>& errors) {
    engine::Resources& resources = e.Get<engine::Resources>();
    for (const engine::Resources::Entry& entry : resources.List()) {
      if (entry.kind != engine::Template::kAssetName || entry.path.rfind("Levels/", 0) != 0) continue;
      auto tpl = resources.Load<engine::Template>(entry.path);
      if (!tpl || !tpl->root) continue;
      for (std::string& problem : CheckZaRenLevel(*tpl->root, entry.file.string())) errors.push_back(std::move(problem));
    }
  });
}

}  // namespace lockup
