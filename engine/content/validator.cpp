/*
 * Checks all content in one pass and gathers every error in a report instead of stopping at the
 * first. Templates and scenes are built as a trial, other files go through Resources::Check, then
 * the build list is compared with the scenes that exist, and the added rules run last.
 */
#include "engine/content/validator.h"

#include <algorithm>

#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/content/template.h"
#include "engine/core/log.h"

namespace engine {

Validator::Report Validator::Run(Engine& engine) {
  Report report;
  Resources& resources = engine.Get<Resources>();
  // Messages of loads are collected here rather than printed twice.
  // An error told by several files (a cycle through them) is listed once.
  auto append = [&](const std::vector<std::string>& errors) {
    for (const std::string& e : errors)
      if (std::find(report.errors.begin(), report.errors.end(), e) == report.errors.end()) report.errors.push_back(e);
  };
  for (const auto& entry : resources.List()) {
    ++report.filesChecked;
    std::string error;
    if (entry.kind == Template::kAssetName) {
      auto tpl = resources.LoadUncached<Template>(entry.path);
      if (!tpl) {
        // The failed load returns only null, so the file is checked again to get the reason as
        // text.
        resources.Check(entry, error);
        report.errors.push_back(entry.file.string() + ": " + error);
        continue;
      }
      append(CheckTemplate(engine, *tpl));
    } else if (entry.kind == SceneAsset::kAssetName) {
      auto scene = resources.LoadUncached<SceneAsset>(entry.path);
      if (!scene) {
        resources.Check(entry, error);
        report.errors.push_back(entry.file.string() + ": " + error);
        continue;
      }
      append(CheckScene(engine, *scene));
    } else if (!resources.Check(entry, error)) {
      report.errors.push_back(entry.file.string() + ": " + error);
    }
  }
  // Without a scene manager there is no build list, and this step is skipped.
  if (auto* scenes = engine.Find<SceneManager>())
    for (const auto& name : scenes->buildScenes())
      if (!resources.Exists<SceneAsset>("Scenes/" + name))
        report.errors.push_back("Scenes/Build lists \"" + name + "\", which has no scene file");
  for (auto& r : rules_) {
    // A fresh list for each rule: errors it added before throwing are kept, and all get the rule's
    // name in front.
    std::vector<std::string> errors;
    try {
      r.rule(engine, errors);
    } catch (const std::exception& e) {  // content a rule did not expect is an error, not an abort
      errors.push_back(std::string("stopped on unexpected content: ") + e.what());
    }
    for (auto& e : errors) report.errors.push_back(r.name + ": " + e);
  }
  return report;
}

}  // namespace engine
