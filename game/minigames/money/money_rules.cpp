/*
 * Checks a built money-throw level, not its raw JSON, so references and the base template are
 * already resolved when the rules run. The text overload parses its input, wraps it in a template
 * and calls the template overload, which has the engine build the level and hands the root to the
 * checks. Problems collect as strings in a fixed order: managers, officers, inmates, players, then
 * the manager count. An empty list means no rule was broken.
 */
#include "game/minigames/money/money_rules.h"

#include <nlohmann/json.hpp>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/content/validator.h"
#include "engine/core/engine.h"
#include "game/minigames/money/jing_cha_controller.h"
#include "game/minigames/money/player_ctrl.h"
#include "game/minigames/money/yu_you_ctrl.h"
#include "game/minigames/money/zhao_yu_you_manager.h"

namespace lockup {

namespace {

// The object's path from the level's root, the root's name first.
std::string PathOf(const engine::SceneObject& o) {
  std::string path = o.name();
  // Each parent's name goes in front, so the walk up from an officer under Level_12_9 ends as
  // "Level_12_9/Officer".
  for (const engine::Transform* t = o.transform().parent(); t; t = t->parent()) path = t->object().name() + "/" + path;
  return path;
}

void CheckBuilt(const std::string& file, const engine::SceneObject& root, std::vector<std::string>& errors) {
  auto problem = [&](const engine::Component& c, const std::string& field, const std::string& why) {
    errors.push_back(file + ": object '" + PathOf(c.object()) + "': " + std::string(c.TypeName()) + "." + field + ": " + why);
  };
  const auto managers = root.GetComponentsInChildren<ZhaoYuYouManager>(true);
  for (const ZhaoYuYouManager* m : managers) {
    if (m->jingChas.empty()) problem(*m, "jingChas", "needs at least one officer");
    if (m->yuYous.empty()) problem(*m, "yuYous", "needs at least one inmate");
    if (!m->player) problem(*m, "player", "missing");
  }
  for (const JingChaController* j : root.GetComponentsInChildren<JingChaController>(true)) {
    if (!j->modelTemplate) problem(*j, "modelTemplate", "missing");
    if (j->movePoints.empty()) problem(*j, "movePoints", "needs at least one point");
    if (!j->viewArea) problem(*j, "viewArea", "missing");
    if (j->viewRens.size() < 2) problem(*j, "viewRens", "needs at least two cone renderers");
    if (j->timeDataArr.empty()) problem(*j, "timeDataArr", "needs at least one schedule entry");
    // The entry's index goes into the field name, as in "timeDataArr[0].dataArr", so the author
    // can find the empty one.
    for (size_t i = 0; i < j->timeDataArr.size(); ++i)
      if (j->timeDataArr[i].dataArr.empty())
        problem(*j, "timeDataArr[" + std::to_string(i) + "].dataArr", "needs at least one step");
  }
  for (const YuYouCtrl* y : root.GetComponentsInChildren<YuYouCtrl>(true)) {
    if (!y->modelTemplate) problem(*y, "modelTemplate", "missing");
    // Written as a negated comparison so that NaN is reported along with zero and negative values.
    if (!(y->progressTime > 0)) problem(*y, "progressTime", "must be a positive number");
  }
  for (const PlayerCtrl* p : root.GetComponentsInChildren<PlayerCtrl>(true)) {
    if (!p->mCam) problem(*p, "mCam", "missing");
    if (!p->cameraTrans) problem(*p, "cameraTrans", "missing");
    if (!p->cameraAnim) problem(*p, "cameraAnim", "missing");
    if (!p->cash) problem(*p, "cash", "missing");
  }
  // With no manager the loop over managers reports nothing, so this is what catches that case, as
  // well as a second manager.
  if (managers.size() != 1)
    errors.push_back(file + ": holds " + std::to_string(managers.size()) + " ZhaoYuYouManager, needs exactly one");
}

}  // namespace

std::vector<std::string> CheckMoneyLevel(engine::Engine& engine, const std::string& file, const engine::Template& tpl) {
  std::vector<std::string> errors;
  engine::InspectTemplate(engine, tpl, [&](const engine::SceneObject& root) { CheckBuilt(file, root, errors); });
  return errors;
}

std::vector<std::string> CheckMoneyLevel(engine::Engine& engine, const std::string& file, const std::string& jsonText) {
  // The false turns parse exceptions off: broken text such as "[1, 2" comes back discarded, and a
  // valid array is then refused by the object test.
  nlohmann::json root = nlohmann::json::parse(jsonText, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return {file + ": not a JSON object"};
  engine::Template tpl;
  tpl.file = file;
  tpl.root = std::make_unique<nlohmann::json>(std::move(root));
  return CheckMoneyLevel(engine, file, tpl);
}

}  // namespace lockup
