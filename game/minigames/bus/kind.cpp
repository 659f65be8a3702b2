#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/content/validator.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/base/data_tables.h"
#include "game/base/tools.h"
#include "game/flow/content_rules.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/bus/actors.h"
#include "game/minigames/bus/bus_bot.h"
#include "game/minigames/bus/ji_che_ctrl.h"
#include "game/minigames/bus/ji_che_manager.h"
#include "game/minigames/bus/qiu_che.h"
#include "game/minigames/bus/ui_ji_che.h"
#include "game/screens/listeners.h"

namespace lockup {
namespace {

// Selects this game's rows in the level tables and is also the descriptor's type, so both must
// stay equal. It enters the asset name too: type 5 with typeid_ 2 gives Levels/Level_5_2.
constexpr int kType = 5;

// What the manager needs of a bus-loading level asset, each problem with the object and field.
void CheckLevel(const engine::SceneObject& root, const std::string& file, std::vector<std::string>& errors) {
  auto error = [&](const engine::SceneObject& at, const std::string& what) {
    errors.push_back(file + ": " + at.transform().Path() + ": " + what);
  };
  const JiCheManager* m = root.GetComponentInChildren<JiCheManager>(true);
  if (!m) return error(root, "no JiCheManager");
  const engine::SceneObject& at = m->object();
  if (!m->cam) error(at, "JiCheManager: cam: not set");
  if (!m->trigger)
    error(at, "JiCheManager: trigger: not set");
  else if (auto* c = m->trigger->object().GetComponent<engine::Collider>(); !c || !c->isTrigger)
    error(m->trigger->object(), "JiCheManager: trigger: needs a collider marked isTrigger");
  if (m->qiangs.empty()) error(at, "JiCheManager: qiangs: no walls");
  if (!(m->speed > 0)) error(at, "JiCheManager: speed: must be above 0, or the crowd never reaches a bus");
  if (!m->player) {
    error(at, "JiCheManager: player: not set");
  } else {
    int prisoners = 0;
    for (const engine::Transform* t : m->player->transform().children()) {
      const engine::SceneObject& p = t->object();
      if (p.tag() != "FanRen") continue;
      ++prisoners;
      if (!p.GetComponent<engine::Rigidbody>()) error(p, "JiCheManager: player: a prisoner needs a Rigidbody");
      if (!p.GetComponent<engine::Collider>()) error(p, "JiCheManager: player: a prisoner needs a collider");
      if (!t->childCount()) error(p, "JiCheManager: player: a prisoner's first child is its model; it has none");
    }
    if (prisoners <= JiCheManager::kFewestLeft)
      error(m->player.get() ? *m->player : at,
            Tools::Join("JiCheManager: player: ", prisoners, " prisoners tagged FanRen; a level needs more than ",
                        JiCheManager::kFewestLeft));
  }
  if (m->qiuChes.size() < 2) error(at, Tools::Join("JiCheManager: qiuChes: ", m->qiuChes.size(), " buses; at least 2"));
  for (size_t i = 0; i < m->qiuChes.size(); ++i) {
    const QiuChe* bus = m->qiuChes[i].get();
    if (!bus) {
      error(at, Tools::Join("JiCheManager: qiuChes[", i, "]: not set"));
      continue;
    }
    const engine::SceneObject& b = bus->object();
    if (!bus->door) error(b, "QiuChe: door: not set");
    if (!bus->back) error(b, "QiuChe: back: not set");
    if (!bus->explorePoint) error(b, "QiuChe: explorePoint: not set");
    if (!bus->m1) error(b, "QiuChe: m1: not set");
    if (!bus->m2) error(b, "QiuChe: m2: not set");
    if (bus->explores.empty()) error(b, "QiuChe: explores: no loose pieces");
    for (const auto& piece : bus->explores)
      if (piece && !piece->isKinematic) error(piece->object(), "QiuChe: explores: a piece must wait kinematic for the burst");
    if (!b.GetComponentInChildren<engine::Animator>(true)) error(b, "QiuChe: anim: no Animator for the swelling");
  }
}

}  // namespace
}  // namespace lockup

LOCKUP_MINIGAME_KIND(bus) {
  using namespace lockup;
  MiniGameKind kind;
  kind.type = kType;
  kind.name = "bus";
  kind.prefix = "JiChe";
  kind.manager = std::string(JiCheManager::kTypeName);
  kind.hint = "Put all prisoners inside the buses.";
  kind.screen = "MiniGames/Bus/UIJiChe";
  kind.install = [](engine::Engine& engine) {
    auto& registry = engine.Get<engine::TypeRegistry>();
    QiuChe::Register(registry);
    UIJiChe::Register(registry);
    JiCheManager::Register(registry);
    registry.Register<JiCheCtrl>().Inherits<UIListener>(registry);
  };
  kind.checkLevel = CheckBuiltLevel(CheckLevel);
  kind.bot = [] { return std::make_unique<BusBot>(); };
  kind.actors = BusActors;
  return kind;
}
