/*
 * Checks an escape level by building its template and walking the components in it.
 * CheckEscapeLevel hands each manager, prisoner and guard to a Checker, whose methods append
 * messages to one shared list and carry on, so a single run reports several problems. Values that
 * a later step would dereference or divide by are tested first. The timing rules are computed from
 * the guard's and the reaction's own constants, so they follow when those change.
 */
#include "game/minigames/escape/escape_content_rules.h"

#include <nlohmann/json.hpp>

#include "engine/anim/controller.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/content/validator.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/field_of_vision.h"
#include "game/minigames/escape/yu_jing.h"
#include "game/minigames/escape/yue_yu_manager.h"
#include "game/minigames/escape/yue_yu_player.h"
#include "game/minigames/person_reaction.h"

namespace lockup {

namespace {

// Checks one built level (its base template and the variant's changes applied).
struct Checker {
  // Borrowed from the running CheckEscapeLevel call; a Checker must not outlive it.
  const std::string& file;
  const engine::SceneObject& root;
  std::vector<std::string>& errors;

  // The object's path below the level's root (the root: its name).
  std::string Path(const engine::SceneObject& o) const {
    std::string path = o.name();
    // Stops below the root, so a Cone under Guard under Hall gives "Hall/Guard/Cone" without the
    // root's name.
    for (const engine::Transform* t = o.transform().parent(); t && &t->object() != &root; t = t->parent())
      path = t->object().name() + "/" + path;
    return path;
  }
  std::string Where(const engine::SceneObject& o, const std::string& field) const {
    return file + ": object \"" + Path(o) + "\": " + field;
  }
  template <typename T>
  bool Set(const engine::SceneObject& o, const std::string& field, const T& ref) {
    // The result lets a caller skip work that would dereference the missing reference.
    if (ref) return true;
    errors.push_back(Where(o, field) + " is not set");
    return false;
  }
  // A list of references with at least `min` entries, all set: their positions.
  std::vector<engine::Vec3> Points(const engine::SceneObject& o, const std::string& field,
                                   const std::vector<engine::Ref<engine::SceneObject>>& refs, size_t min) {
    std::vector<engine::Vec3> out;
    if (refs.size() < min) {
      errors.push_back(Where(o, field) + " has " + std::to_string(refs.size()) + " entries, at least " +
                       std::to_string(min) + " are needed");
      return out;
    }
    for (size_t i = 0; i < refs.size(); ++i) {
      if (!refs[i]) errors.push_back(Where(o, field) + "[" + std::to_string(i) + "] names no object of the level");
      else out.push_back(refs[i]->transform().position());
    }
    // One unset entry empties the whole result: with three references and the second unset, two
    // positions remain, and measuring between them would invent a move from the first spot to the
    // third.
    return out.size() == refs.size() ? out : std::vector<engine::Vec3>{};
  }
  // A controller with the parameters and states the code sets and plays.
  void Controller(const engine::SceneObject& o, const std::string& field,
                  const engine::Asset<engine::AnimatorController>& controller,
                  const std::vector<std::string>& parameters, const std::vector<std::string>& states) {
    if (!Set(o, field, controller)) return;
    for (const std::string& p : parameters) {
      bool has = false;
      for (const auto& q : controller->parameters) has = has || q.name == p;
      if (!has) errors.push_back(Where(o, field) + ": " + controller.path + " has no parameter \"" + p + "\"");
    }
    // States are looked up in layer 0 alone, so a state on a higher layer counts as missing, and a
    // controller without layers fails for each name asked.
    for (const std::string& s : states)
      if (controller->layers.empty() || controller->layers[0].FindState(s) < 0)
        errors.push_back(Where(o, field) + ": " + controller.path + " has no state \"" + s + "\"");
  }

  void Manager(const YueYuManager& m) {
    const engine::SceneObject& o = m.object();
    const std::string type = "YueYuManager.";
    Set(o, type + "player", m.player);
    Set(o, type + "yuJing", m.yuJing);
    Set(o, type + "cam", m.cam);
    Set(o, type + "lightArea", m.lightArea);
    Set(o, type + "endArea", m.endArea);
    // Two spots are the least that make one move. If the list is faulty, spots is empty and the
    // loop in Moves does not run.
    const std::vector<engine::Vec3> spots = Points(o, type + "hidePoints", m.hidePoints, 2);
    if (m.gameTime <= 0) errors.push_back(Where(o, type + "gameTime") + " must be above 0");
    if (m.player) Moves(*m.player, m.isLeft, spots);
  }
  // Each move as the prisoner makes it: out of cover to his side, then on to the next spot.
  void Moves(const YueYuPlayer& p, bool left, const std::vector<engine::Vec3>& spots) {
    if (p.speed <= 0) return;  // reported with the prisoner
    const engine::Vec3 right = p.transform().right();
    // The side alternates with each move, starting from the manager's isLeft. left is a copy, so
    // flipping it leaves the level untouched.
    for (size_t i = 1; i < spots.size(); ++i, left = !left) {
      const engine::Vec3 out = spots[i - 1] + (left ? right : -right) * p.sideOffset;
      // The way is the sidestep plus the straight line from there to the next spot. With
      // sideOffset 3, speed 2 and a next spot 4 straight ahead, that is 3 + 5 = 8 units, or 4 s. A
      // move that takes exactly the limit passes.
      const float seconds = (p.sideOffset + glm::length(spots[i] - out)) / p.speed;
      if (seconds > LongestFairMove())
        errors.push_back(Where(p.object(), "YueYuPlayer.speed") + ": the move to hidePoints[" + std::to_string(i) +
                         "] takes " + std::to_string(seconds) + " s, longer than the " +
                         std::to_string(LongestFairMove()) + " s a player has after the guard's warning");
    }
  }
  void Prisoner(const YueYuPlayer& p) {
    const engine::SceneObject& o = p.object();
    Set(o, "YueYuPlayer.modelTemplate", p.modelTemplate);
    Controller(o, "YueYuPlayer.rac", p.rac, {"Run", "Hide", "Look", "Lose", "ForceLose", "Win", "IsLeft"},
               {"HideLeft", "HideRight"});
    if (p.speed <= 0) errors.push_back(Where(o, "YueYuPlayer.speed") + " must be above 0");
  }
  void Guard(const YuJing& g) {
    const engine::SceneObject& o = g.object();
    Set(o, "YuJing.modelTemplate", g.modelTemplate);
    Controller(o, "YuJing.rac", g.rac, {"Walk", "Stop", "Idle", "TurnBack", "ChuiShao", "ChuiShao_Zheng", "CanTurnBack"},
               {});
    // The fan is looked for on the viewArea object itself, and a zero mask is reported under that
    // object's path, not the guard's.
    if (Set(o, "YuJing.viewArea", g.viewArea)) {
      // His cone is the engine's vision fan, stopped by the obstacle layers it films.
      const auto* fan = g.viewArea->GetComponent<engine::FieldOfVisionRenderer>();
      if (!fan)
        errors.push_back(Where(o, "YuJing.viewArea") + ": \"" + Path(*g.viewArea) + "\" holds no FieldOfVisionRenderer");
      else if (fan->cullingMask() == 0)
        errors.push_back(Where(*g.viewArea, "FieldOfVisionRenderer.cullingMask") +
                         " is 0, so no obstacle stops the guard's cone");
    }
    Set(o, "YuJing.hint", g.hint);
    if (g.Speed <= 0) errors.push_back(Where(o, "YuJing.Speed") + " must be above 0");
    const std::vector<engine::Vec3> path = Points(o, "YuJing.movePoints", g.movePoints, 2);
    float length = 0;
    for (size_t i = 1; i < path.size(); ++i) length += glm::length(path[i] - path[i - 1]);
    // Walking time before the last look-back: each earlier one holds him for its whole length.
    float walked = 0;
    for (size_t k = 0; k < g.turnBackTime.size(); ++k) {
      if (g.turnBackTime[k] <= 0)
        errors.push_back(Where(o, "YuJing.turnBackTime") + "[" + std::to_string(k) + "] must be above 0");
      // The first time counts in full, as no look-back comes before it; later ones lose the
      // kWalkAt seconds he stands still. The clamp keeps an interval shorter than that from taking
      // away distance already walked.
      walked += std::max(g.turnBackTime[k] - (k > 0 ? YuJing::kWalkAt : 0.0f), 0.0f);
    }
    // Were kWalkAt 2, times of 4 and 6 would give 4 + 4 = 8 s of walking; at Speed 1.5 that is 12
    // units, so a path of 10 needs an exitPos. Reaching the end exactly counts as well.
    if (!g.turnBackTime.empty() && g.Speed > 0 && walked * g.Speed >= length && !g.exitPos)
      errors.push_back(Where(o, "YuJing.exitPos") + " is not set, and a look-back can fall after the path's end");
  }
};

}  // namespace

// Takes the slowest reaction, mean plus spread, off the time until the guard sees. Raising either
// reaction constant or lowering kSeeAt tightens the limit, and levels that passed before can then
// fail.
float LongestFairMove() { return YuJing::kSeeAt - (PersonReaction::kMean + PersonReaction::kSpread); }

std::vector<std::string> CheckEscapeLevel(engine::Engine& engine, const std::string& file, const engine::Template& tpl) {
  std::vector<std::string> errors;
  // The callback fills errors by reference and the list is returned right after, so the inspection
  // has to finish within this call. The component pointers are used only inside the callback.
  engine::InspectTemplate(engine, tpl, [&](const engine::SceneObject& root) {
    const auto managers = root.GetComponentsInChildren<YueYuManager>(true);
    // A template without a manager is not taken for a level and yields no errors, even if it holds
    // a guard or a prisoner.
    if (managers.empty()) return;
    Checker check{file, root, errors};
    for (const YueYuManager* m : managers) check.Manager(*m);
    for (const YueYuPlayer* p : root.GetComponentsInChildren<YueYuPlayer>(true)) check.Prisoner(*p);
    const auto guards = root.GetComponentsInChildren<YuJing>(true);
    for (const YuJing* g : guards) check.Guard(*g);
    if (guards.empty()) errors.push_back(file + ": no object holds the YuJing guard the manager needs");
  });
  return errors;
}

// Wraps a copy of the JSON in a temporary template that owns it until the check returns, so the
// caller's document is left alone and both overloads apply the same rules.
std::vector<std::string> CheckEscapeLevel(engine::Engine& engine, const std::string& file, const nlohmann::json& root) {
  engine::Template tpl;
  tpl.file = file;
  tpl.root = std::make_unique<nlohmann::json>(root);
  return CheckEscapeLevel(engine, file, tpl);
}

}  // namespace lockup
