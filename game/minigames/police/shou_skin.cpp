/*
 * On start this finds the equipped skin by the stored player id, reads two colours from that
 * skin's template JSON and paints them onto the hand's own primitive model. The skin's template is
 * read as plain data and not built. Without the singletons or a matching row the hand keeps its
 * own colours; a skin lacking a needed part leaves them too, and logs an error.
 */
#include "game/minigames/police/shou_skin.h"

#include <nlohmann/json.hpp>

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/render/mesh_renderer.h"
#include "game/base/res_center.h"
#include "game/flow/global.h"
#include "game/services/prefs_manager.h"

namespace lockup {

bool ShouSkin::ColoursOf(const std::string& skinModel, Colours& out) {
  auto tpl = ResCenter::LoadTemplate("CharaterSkin/" + skinModel);
  if (!tpl || !tpl->root) return false;
  bool sleeve = false, hand = false;
  for (const nlohmann::json& c : tpl->root->value("components", nlohmann::json::array())) {
    if (c.value("type", "") != "SkinnedMeshRenderer") continue;
    for (const nlohmann::json& p : c.value("parts", nlohmann::json::array())) {
      const int bone = p.value("bone", -1);
      const std::string hex = p.value("color", "");
      // The flag makes the first usable colour win. A colour that fails to parse leaves it false,
      // so a later part on the same bone can still supply one.
      if (bone == kForearmBone && !sleeve) sleeve = engine::Color::FromHex(hex, out.sleeve);
      if (bone == kHandBone && !hand) hand = engine::Color::FromHex(hex, out.hand);
    }
  }
  return sleeve && hand;
}

void ShouSkin::Dress(const Colours& colours) {
  auto* model = GO->GetComponent<engine::PrimitiveModel>();
  if (!model || model->parts.size() < 3) return;
  model->parts[0].color = colours.sleeve;
  const engine::Color& s = colours.sleeve;
  // The cuff is the sleeve darkened to four fifths with its alpha kept: a red of 0.5 becomes 0.4.
  model->parts[1].color = engine::Color(s.r * 0.8f, s.g * 0.8f, s.b * 0.8f, s.a);
  for (size_t i = 2; i < model->parts.size(); ++i) model->parts[i].color = colours.hand;
  model->Rebuild();
}

void ShouSkin::Start() {
  Global* global = Global::Instance();
  PrefsManager* prefs = PrefsManager::Instance();
  if (!global || !prefs) return;
  auto row = global->skinDic.find(prefs->PlayerID());
  if (row == global->skinDic.end()) return;
  Colours colours;
  if (ColoursOf(row->second.modelName, colours)) Dress(colours);
  else engine::log::Error("ShouSkin: skin model \"", row->second.modelName, "\" has no forearm or hand to dress the hands in");
}

void ShouSkin::Register(engine::TypeRegistry& registry) { registry.Register<ShouSkin>(); }

}  // namespace lockup
