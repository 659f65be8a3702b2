/*
 * Registers the skin and preview types and a content rule that checks in advance what dressing a
 * character needs. The rule goes from the preview's template to its player template and
 * controller, gathers the player's bone names, then tests each skin row's pose, model and bones
 * against them. Missing preview parts end the check, while a bad skin row is reported and the next
 * one still runs.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/controller.h"
#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/content/validator.h"
#include "engine/core/engine.h"
#include "game/base/data_tables.h"
#include "game/rewards/registration.h"
#include "game/rewards/charater_skin.h"
#include "game/rewards/skin_bone_save.h"
#include "game/rewards/ui3d.h"

namespace lockup {

namespace {

using nlohmann::json;

// Looks only at the object's own components, not at its children. The result points into the given
// JSON and is valid only as long as that is.
const json* FindComponent(const json& object, const std::string& type) {
  if (auto it = object.find("components"); it != object.end() && it->is_array())
    for (const json& c : *it)
      if (c.is_object() && c.value("type", "") == type) return &c;
  return nullptr;
}

// Names of the skinned bones of a template, nested templates expanded, in the order the
// character collects them.
void CollectBoneNames(engine::Resources& resources, const json& node, std::vector<std::string>& out, int depth) {
  // The limit ends the recursion for a template that contains itself. The root is depth 0, so
  // nodes down to depth 16 are read and deeper ones ignored.
  if (depth > 16 || !node.is_object()) return;
  const json* base = nullptr;
  std::shared_ptr<engine::Template> nested;
  // The shared pointer keeps the nested template alive for the whole call, since base points into
  // its JSON.
  if (auto t = node.find("template"); t != node.end() && t->is_string())
    if ((nested = resources.Load<engine::Template>(t->get<std::string>())) && nested->root) base = nested->root.get();
  // A name on the node itself wins over the name of the template it uses.
  std::string name = node.value("name", base ? base->value("name", "") : "");
  if (CharaterSkin::IsSkinBone(name)) out.push_back(name);
  // The template's children come before those added on the node.
  for (const json* source : {base, &node}) {
    if (!source) continue;
    if (auto c = source->find("children"); c != source->end() && c->is_array())
      for (const json& child : *c) CollectBoneNames(resources, child, out, depth + 1);
  }
}

// Every skin row's model binds to the preview's player rig by name, and the preview's controller
// has the board state and every row's pose.
void CheckSkins(engine::Engine& e, std::vector<std::string>& errors) {
  engine::Resources& resources = e.Get<engine::Resources>();
  auto table = resources.Load<engine::TextAsset>("Data/Skin");
  auto preview = resources.Load<engine::Template>("UI/Preview3D");
  if (!table || !preview || !preview->root) return;  // the tables rule reports a missing table
  const json* ui3d = FindComponent(*preview->root, "UI3d");
  if (!ui3d) return errors.push_back("UI/Preview3D has no UI3d");
  std::string playerPath = ui3d->value("playerTemplate", ""), racPath = ui3d->value("rac", "");
  auto player = resources.Load<engine::Template>(playerPath);
  auto rac = resources.Load<engine::AnimatorController>(racPath);
  if (!player || !player->root) return errors.push_back("UI/Preview3D: no player template \"" + playerPath + "\"");
  std::vector<std::string> rig;
  CollectBoneNames(resources, *player->root, rig, 0);
  std::map<std::string, int> count;
  // Names are counted, not just collected, because binding goes by name and a name found twice in
  // the rig would be ambiguous.
  for (auto& n : rig) ++count[n];

  auto hasState = [&](const std::string& state) {
    // Only the controller's first layer is searched. If the controller did not load, this is false
    // for every state, so the board state and each row's pose are all reported.
    return rac && !rac->layers.empty() && rac->layers.front().FindState(state) >= 0;
  };
  if (!hasState(UI3d::kBoardState)) errors.push_back(racPath + ": no state \"" + UI3d::kBoardState + "\"");
  for (const Skin& row : ParseTable<Skin>(table->bytes)) {
    const std::string where = "Data/Skin skin " + std::to_string(row.id) + ": ";
    if (!hasState(row.pose)) errors.push_back(where + racPath + " has no pose state \"" + row.pose + "\"");
    const std::string modelPath = "CharaterSkin/" + row.modelName;
    auto model = resources.Load<engine::Template>(modelPath);
    if (!model || !model->root) {
      errors.push_back(where + "no skin model " + modelPath);
      // Without a model there are no bones to compare, so the check moves on to the next skin.
      continue;
    }
    const json* save = FindComponent(*model->root, "SkinBoneSave");
    if (!save || !FindComponent(*model->root, "SkinnedMeshRenderer")) {
      errors.push_back(where + modelPath + " needs a SkinnedMeshRenderer and a SkinBoneSave on its root");
      continue;
    }
    for (const json& name : save->value("boneNameList", json::array())) {
      std::string n = name.is_string() ? name.get<std::string>() : "";
      // Both 0 and 2 matches are errors. A name the rig lacks is added to the map with a count of
      // 0, which changes no later result.
      if (count[n] != 1)
        errors.push_back(where + modelPath + ": bone \"" + n + "\" matches " + std::to_string(count[n]) +
                         " bones of " + playerPath + " (needs exactly one)");
    }
    std::string root = save->value("rootBone", "");
    // The root bone only has to exist; unlike the listed bones, it may occur more than once
    // without an error.
    if (!count[root]) errors.push_back(where + modelPath + ": root bone \"" + root + "\" is not in " + playerPath);
  }
}

}  // namespace

// The types of skins and the character preview.
void RegisterSkins(engine::Engine& engine) {
  auto& registry = engine.Get<engine::TypeRegistry>();
  CharaterSkin::Register(registry);
  SkinBoneSave::Register(registry);
  UI3d::Register(registry);
  UI3dView::Register(registry);
  // The validator is looked up with Find and tested, so the types are registered even in an engine
  // that has none.
  if (auto* validator = engine.Find<engine::Validator>()) validator->AddRule("skins", CheckSkins);
}

}  // namespace lockup
