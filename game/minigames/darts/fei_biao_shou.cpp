/*
 * Dresses and moves the throwing hand. Start has Dress look up the equipped skin, read its forearm
 * colours through SleeveOf and paint the hand's parts with them. Shoot flicks the hand and closes
 * canShoot_; if the manager still has a dart, timers let Suo draw the hand back and open canShoot_
 * again. The manager must count the throw before it calls Shoot, since Shoot asks it what is left.
 */
#include "game/minigames/darts/fei_biao_shou.h"

#include <nlohmann/json.hpp>

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "game/base/res_center.h"
#include "game/flow/global.h"
#include "game/minigames/darts/reng_fei_biao_manager.h"
#include "game/services/prefs_manager.h"

namespace lockup {

bool FeiBiaoShou::SleeveOf(const nlohmann::json& skinModel, Sleeve& out) {
  const nlohmann::json* parts = nullptr;
  int forearm = -1;
  const auto components = skinModel.find("components");
  if (components == skinModel.end() || !components->is_array()) return false;
  for (const auto& c : *components) {
    if (c.value("type", "") == "SkinnedMeshRenderer" && c.contains("parts")) parts = &c["parts"];
    if (c.value("type", "") != "SkinBoneSave") continue;
    const auto names = c.value("boneNameList", std::vector<std::string>{});
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == kForearm) forearm = int(i);
  }
  // Checked only after the whole loop, as the mesh and the bone list may come in either order; a
  // part's "bone" is an index into that list.
  if (!parts || forearm < 0) return false;
  bool sleeveFound = false, cuffFound = false;
  for (const auto& part : *parts) {
    if (part.value("bone", -1) != forearm) continue;
    const std::string shape = part.value("shape", "");
    engine::Color c;
    // A part with an unreadable colour is passed over, so a later capsule can still give the
    // sleeve.
    if (!engine::Color::FromHex(part.value("color", ""), c)) continue;
    if (shape == "Capsule" && !sleeveFound) {
      out.sleeve = c;
      sleeveFound = true;
    } else if (shape == "Cylinder" && !cuffFound) {
      out.cuff = c;
      cuffFound = true;
    }
  }
  if (!sleeveFound) return false;
  // With no band, a sleeve red of 0.8 gives a cuff red of 0.68; alpha stays as it is.
  if (!cuffFound) out.cuff = {out.sleeve.r * 0.85f, out.sleeve.g * 0.85f, out.sleeve.b * 0.85f, out.sleeve.a};
  return true;
}

void FeiBiaoShou::Start() {
  if (PrefsManager* prefs = PrefsManager::Instance()) Dress(prefs->PlayerID());
}

void FeiBiaoShou::Dress(int skinID) {
  auto* model = shou ? shou->GetComponent<engine::PrimitiveModel>() : nullptr;
  Global* global = Global::Instance();
  if (!model || !global) return;
  auto row = global->skinDic.find(skinID);
  if (row == global->skinDic.end()) return engine::log::Error("FeiBiaoShou: the Skin table has no skin ", skinID);
  auto tpl = ResCenter::LoadTemplate("CharaterSkin/" + row->second.modelName);
  Sleeve wear;
  if (!tpl || !tpl->root || !SleeveOf(*tpl->root, wear))
    return engine::log::Error("FeiBiaoShou: skin model \"", row->second.modelName, "\" shows no ", kForearm);
  // Part numbers outside the hand's model are skipped, so a wrong one leaves its part unpainted
  // and does no more.
  for (const auto& [indices, colour] : {std::pair{&sleeve, wear.sleeve}, std::pair{&cuff, wear.cuff}})
    for (int i : *indices)
      if (i >= 0 && size_t(i) < model->parts.size()) model->parts[size_t(i)].color = colour;
  model->Rebuild();
}

void FeiBiaoShou::Turn(float degrees, float duration) {
  if (!shou) return;
  engine::Transform& t = shou->transform();
  // Both ways add to the present rotation instead of setting one, so each flick needs exactly one
  // turn back.
  if (duration <= 0) {
    t.SetLocalRotation(t.localRotation() * engine::math::Euler({0, 0, degrees}));
    return;
  }
  engine::Tweens::LocalRotate(t, {0, 0, degrees}, duration, engine::RotateMode::LocalAxisAdd);
}

void FeiBiaoShou::Shoot() {
  canShoot_ = false;
  if (feiBiao) feiBiao->SetActive(false);
  Turn(kFlick, 0.08f);
  RengFeiBiaoManager* m = RengFeiBiaoManager::Instance();
  // After the last dart no timer starts: the hand stays forward and CanShoot stays false until
  // Revert.
  if (!m || !m->HasNext()) return;
  Invoke([this] { Suo(); }, 0.7f);
  // The hand is back at 0.9 s (0.7 and a turn of 0.2), so it rests a moment before the next throw
  // is allowed.
  Invoke([this] { canShoot_ = true; }, 1.1f);
}

void FeiBiaoShou::Suo() {
  if (feiBiao) feiBiao->SetActive(true);
  Turn(-kFlick, 0.2f);
}

void FeiBiaoShou::Revert() {
  canShoot_ = true;
  if (feiBiao) feiBiao->SetActive(true);
  // Expects the hand to be still forward from the last dart; from its rest position this would
  // turn it 60 degrees too far back.
  Turn(-kFlick, 0);
}

void FeiBiaoShou::Register(engine::TypeRegistry& registry) {
  registry.Register<FeiBiaoShou>()
      .Field("shou", &FeiBiaoShou::shou)
      .Field("feiBiao", &FeiBiaoShou::feiBiao)
      .Field("point", &FeiBiaoShou::point)
      .Field("sleeve", &FeiBiaoShou::sleeve)
      .Field("cuff", &FeiBiaoShou::cuff);
}

}  // namespace lockup
