/*
 * Registers the progress screen's type and a content rule that compares the progress table with
 * the skin table and with the screen's template. The rule reads the template as JSON without
 * building the screen. It reports what it finds in the given list and returns early where a later
 * check would have nothing to read.
 */
#include <nlohmann/json.hpp>

#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/content/validator.h"
#include "engine/core/engine.h"
#include "game/base/data_tables.h"
#include "game/rewards/registration.h"
#include "game/rewards/ui_progress.h"

namespace lockup {

namespace {

constexpr const char* kScreen = "UI/Screens/UIProgress";

// Returns the first component of that type, as a pointer into the given JSON, so the template must
// outlive its use. Each entry is tested to be an object first, because value() throws on anything
// else.
const nlohmann::json* FindComponent(const nlohmann::json& object, const std::string& type) {
  if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
    for (const nlohmann::json& c : *comps)
      if (c.is_object() && c.value("type", "") == type) return &c;
  return nullptr;
}

// The screen needs a bar item, a fill and a background for every progress row, and each row's
// skin must exist.
void CheckProgressScreen(engine::Engine& e, std::vector<std::string>& errors) {
  engine::Resources& resources = e.Get<engine::Resources>();
  auto table = resources.Load<engine::TextAsset>("Data/Reward/Reward_Progress");
  if (!table) return;  // the tables rule reports it
  auto rows = ParseTable<Reward_Progress>(table->bytes);
  // Without a skin table only this cross-check is skipped; the widget counts below are still
  // compared.
  if (auto skins = resources.Load<engine::TextAsset>("Data/Skin")) {
    auto skinRows = ParseTable<Skin>(skins->bytes);
    for (const Reward_Progress& r : rows) {
      bool known = false;
      for (const Skin& s : skinRows) known = known || s.id == r.reward;
      if (!known)
        errors.push_back("Data/Reward/Reward_Progress row " + std::to_string(r.index) + " rewards skin " +
                         std::to_string(r.reward) + ", which Data/Skin does not have");
    }
  }
  if (!resources.Exists<engine::Template>(kScreen)) return;  // a scene without this screen is allowed
  auto tpl = resources.Load<engine::Template>(kScreen);
  const nlohmann::json* screen = tpl && tpl->root ? FindComponent(*tpl->root, "UIProgress") : nullptr;
  // The messages name the template's own file when it loaded, and the resource path otherwise.
  const std::string file = tpl ? tpl->file : std::string(kScreen);
  if (!screen) {
    errors.push_back(file + ": the root has no UIProgress component");
    return;
  }
  for (const char* field : {"progressItemArr", "progressImageArr", "progressImageBgArr"}) {
    auto it = screen->find(field);
    // A field that is missing or not an array counts as 0 entries, so it is reported like a short
    // array as soon as the table has a row.
    size_t n = it != screen->end() && it->is_array() ? it->size() : 0;
    // Extra entries are allowed: for 9 rows, 8 entries are an error and 10 are not. Each of the
    // three arrays is reported separately.
    if (n < size_t(rows.size))
      errors.push_back(file + ": UIProgress: " + field + ": " + std::to_string(n) + " entries for " +
                       std::to_string(rows.size) + " rows of Data/Reward/Reward_Progress");
  }
}

}  // namespace

// The types of the character progress screen.
void RegisterProgress(engine::Engine& engine) {
  UIProgress::Register(engine.Get<engine::TypeRegistry>());
  engine.Get<engine::Validator>().AddRule("progress screen", CheckProgressScreen);
}

}  // namespace lockup
