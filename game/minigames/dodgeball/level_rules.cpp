/*
 * Works out which ZaRenManager a level template ends up with once its bases and overrides are
 * merged, then reports what that manager lacks. The validator rule walks the level templates and
 * supplies a loader for bases; the merge recurses through it, and the check reads only the merged
 * result. Problems are collected rather than stopping at the first.
 */
#include "game/minigames/dodgeball/level_rules.h"

#include <nlohmann/json.hpp>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/content/validator.h"
#include "game/minigames/dodgeball/za_ren_manager.h"

namespace lockup {

namespace {

// These strings must match the manager's JSON keys exactly, or every level with a manager fails
// the check.
const char* const kParts[] = {"spinBottle", "startPoint", "endPoint", "camCtrl", "runCam", "aimLine", "ball",
                              "runner", "guangQuan", "lanQiuShengCheng", "lanQiuMingZhong"};
struct Counted {
  const char* field;
  size_t count;
};
const Counted kLists[] = {{"runners", 4}, {"spinPoses", 5}};

// Null, an empty string and an object whose "ref" is not a string, such as {"ref": null}, count as
// unset; other values pass.
bool Empty(const nlohmann::json& v) {
  if (v.is_null()) return true;
  if (v.is_string()) return v.get<std::string>().empty();
  if (v.is_object() && v.contains("ref")) return !v["ref"].is_string();
  return false;
}

bool IsManager(const nlohmann::json& c) {
  return c.is_object() && c.value("type", std::string()) == ZaRenManager::kTypeName;
}

// Merges top-level keys only, so a later layer replaces a whole value, lists included. A base with
// runners and ball, overlaid by a component giving only ball, keeps its runners.
void LayOver(nlohmann::json& manager, const nlohmann::json& components) {
  if (!components.is_array()) return;
  for (const nlohmann::json& c : components)
    if (IsManager(c)) {
      if (manager.is_null()) manager = nlohmann::json::object();
      manager.update(c);
    }
}

// Later layers win, so the base is read first, then the root's components, then its overrides. The
// depth limit ends a chain of templates that names itself. Without a loader the base is skipped.
nlohmann::json ManagerOf(const nlohmann::json& root, const TemplateRoots& bases, int depth) {
  nlohmann::json manager;
  if (!root.is_object() || depth > 16) return manager;
  if (root.contains("template") && root["template"].is_string() && bases)
    if (const nlohmann::json* base = bases(root["template"].get<std::string>())) manager = ManagerOf(*base, bases, depth + 1);
  if (root.contains("components")) LayOver(manager, root["components"]);
  if (root.contains("overrides") && root["overrides"].is_object() && root["overrides"].contains(""))
    if (const nlohmann::json& own = root["overrides"][""]; own.is_object() && own.contains("components"))
      LayOver(manager, own["components"]);
  return manager;
}

}  // namespace

nlohmann::json ZaRenManagerOf(const nlohmann::json& root, const TemplateRoots& bases) { return ManagerOf(root, bases, 0); }

std::vector<std::string> CheckZaRenLevel(const nlohmann::json& root, const std::string& file, const TemplateRoots& bases) {
  std::vector<std::string> errors;
  const nlohmann::json c = ZaRenManagerOf(root, bases);
  // A level without this manager belongs to no dodgeball match and passes with no errors.
  if (c.is_null()) return errors;
  const std::string at = file + ": " + root.value("name", std::string("(root)")) + ": ZaRenManager: ";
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
    // Entries are checked even when the count is wrong: three runners with the second null give
    // both "holds 3" and "runners[1]: not set".
    for (size_t i = 0; i < items.size(); ++i)
      if (Empty(items[i])) errors.push_back(at + list.field + "[" + std::to_string(i) + "]: not set");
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
      // The loader hands out raw pointers, so this list keeps each loaded base alive while the
      // merge reads it.
      std::vector<std::shared_ptr<engine::Template>> held;
      const TemplateRoots bases = [&](const std::string& path) -> const nlohmann::json* {
        auto base = resources.Load<engine::Template>(path);
        if (!base || !base->root) return nullptr;
        held.push_back(base);
        return base->root.get();
      };
      for (std::string& problem : CheckZaRenLevel(*tpl->root, entry.file.string(), bases))
        errors.push_back(std::move(problem));
    }
  });
}

}  // namespace lockup
