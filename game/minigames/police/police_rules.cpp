/*
 * Walks a built level and appends one message per problem, in the form file, object path,
 * component, field and fault. Only a missing manager ends the check early; after any other problem
 * the walk goes on, so one run lists them all. The hands are checked first, then the officers in
 * list order. CheckPoliceLevel is the way in from outside.
 */
#include "game/minigames/police/police_rules.h"


#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/content/validator.h"
#include "engine/core/engine.h"
#include "engine/render/field_of_vision.h"
#include "game/base/data_tables.h"
#include "game/base/tools.h"
#include "game/flow/content_rules.h"
#include "game/minigames/police/jing_cha_ctrl.h"
#include "game/minigames/police/shou_ctrl.h"
#include "game/minigames/police/zhao_jing_cha_manager.h"

namespace lockup {
namespace {

// What the manager needs of a police-search level asset, each problem with the object and field.
void CheckLevel(const engine::SceneObject& root, const std::string& file, std::vector<std::string>& errors) {
  auto error = [&](const engine::SceneObject& at, const std::string& what) {
    errors.push_back(file + ": " + at.transform().Path() + ": " + what);
  };
  const ZhaoJingChaManager* m = root.GetComponentInChildren<ZhaoJingChaManager>(true);
  if (!m) return error(root, "no ZhaoJingChaManager");
  const engine::SceneObject& at = m->object();
  if (m->jingChas.empty()) error(at, "ZhaoJingChaManager: jingChas: no officers");
  if (!m->shou) {
    error(at, "ZhaoJingChaManager: shou: not set");
  } else {
    const ShouCtrl& s = *m->shou;
    if (!s.cam) error(s.object(), "ShouCtrl: cam: not set");
    if (s.anims.size() != 2) error(s.object(), Tools::Join("ShouCtrl: anims: ", s.anims.size(), " hands; needs 2"));
    for (auto& a : s.anims)
      if (!a) error(s.object(), "ShouCtrl: anims: a hand without an Animator");
    if (!s.saoGuang) error(s.object(), "ShouCtrl: saoGuang: not set");
  }
  for (size_t i = 0; i < m->jingChas.size(); ++i) {
    const JingChaCtrl* j = m->jingChas[i].get();
    // An empty slot has no object to name, so the manager's object and the slot's index are
    // reported instead.
    if (!j) {
      error(at, Tools::Join("ZhaoJingChaManager: jingChas[", i, "]: not set"));
      continue;
    }
    const engine::SceneObject& o = j->object();
    if (!j->modelTemplate) error(o, "JingChaCtrl: modelTemplate: missing");
    if (!j->rac) error(o, "JingChaCtrl: rac: missing");
    if (!j->viewArea) error(o, "JingChaCtrl: viewArea: not set");
    // The count and the parts are checked apart: three parts, one of them without its renderer,
    // give two messages.
    if (j->viewRens.size() != 2) error(o, Tools::Join("JingChaCtrl: viewRens: ", j->viewRens.size(), " parts; needs 2"));
    for (auto& r : j->viewRens)
      if (!r || !r->GetComponent<engine::FieldOfVisionRenderer>())
        error(o, "JingChaCtrl: viewRens: a part without a FieldOfVisionRenderer");
    // The size test comes first, so both indexings stay inside the vector.
    if (j->isMove && (j->movePoints.size() < 2 || !j->movePoints[0] || !j->movePoints[1]))
      error(o, "JingChaCtrl: movePoints: a patrolling officer needs two points");
    // Written as "not above 0" so that a NaN is reported too; a test for "0 or less" would let it
    // through.
    if (!(j->progressTime > 0)) error(o, "JingChaCtrl: progressTime: must be above 0");
    if (!(j->turnDelay > 0)) error(o, "JingChaCtrl: turnDelay: must be above 0");
    // A standing officer may have any speed, as he does not use it.
    if (j->isMove && !(j->moveSpeed > 0)) error(o, "JingChaCtrl: moveSpeed: must be above 0");
  }
}

}  // namespace

void CheckPoliceLevel(const engine::SceneObject& root, const std::string& file, std::vector<std::string>& errors) {
  CheckLevel(root, file, errors);
}

}  // namespace lockup

