#include "game/minigames/escape/escape_content_rules.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/anim/controller.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/content/validator.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "game/minigames/escape/yu_jing.h"
#include "game/minigames/person_reaction.h"

namespace lockup {

namespace {

using Json = nlohmann::json;

struct Found {
  const Json* object = nullptr;
  const Json* component = nullptr;
  std::string path;  // names below the root
};

// Every component of a type in the tree, with its object's path.
void FindComponents(const Json& o, const std::string& type, const std::string& path, std::vector<Found>& out) {
  if (auto it = o.find("components"); it != o.end() && it->is_array())
    for (const Json& c : *it)
      if (c.value("type", "") == type) out.push_back({&o, &c, path});
  if (auto it = o.find("children"); it != o.end() && it->is_array())
    for (const Json& child : *it) {
      const std::string name = child.value("name", "");
      FindComponents(child, type, path.empty() ? name : path + "/" + name, out);
    }
}

// The object at a path below the root, and its position summed down the path (the level's
// markers sit under unrotated groups).
const Json* ObjectAt(const Json& root, const std::string& path, engine::Vec3* position) {
  const Json* o = &root;
  engine::Vec3 sum(0);
  size_t start = 0;
  while (start <= path.size() && !path.empty()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string name = path.substr(start, end - start);
    const Json* next = nullptr;
    if (auto it = o->find("children"); it != o->end() && it->is_array())
      for (const Json& child : *it)
        if (child.value("name", "") == name) next = &child;
    if (!next) return nullptr;
    o = next;
    if (auto p = o->find("position"); p != o->end() && p->is_array() && p->size() == 3)
      sum += engine::Vec3((*p)[0].get<float>(), (*p)[1].get<float>(), (*p)[2].get<float>());
    start = end + 1;
  }
  if (position) *position = sum;
  return o;
}

std::string RefOf(const Json& v) {
  if (v.is_object()) return v.value("ref", "");
  return v.is_string() ? v.get<std::string>() : "";
}

struct Checker {
  engine::Engine& engine;
  const std::string& file;
  const Json& root;
  std::vector<std::string>& errors;

  std::string Where(const Found& f, const std::string& field) const {
    return file + ": object \"" + (f.path.empty() ? root.value("name", "") : f.path) + "\": " +
           f.component->value("type", "") + "." + field;
  }
  // A reference field that must name an object of the level.
  bool Ref(const Found& f, const std::string& field, engine::Vec3* position = nullptr) {
    auto it = f.component->find(field);
    const std::string ref = it == f.component->end() ? "" : RefOf(*it);
    if (ref.empty()) {
      errors.push_back(Where(f, field) + " is not set");
      return false;
    }
    if (!ObjectAt(root, ref, position)) {
      errors.push_back(Where(f, field) + " names \"" + ref + "\", which is not in the level");
      return false;
    }
    return true;
  }
  // A list of references with at least `min` entries; their positions.
  std::vector<engine::Vec3> Refs(const Found& f, const std::string& field, size_t min) {
    std::vector<engine::Vec3> out;
    auto it = f.component->find(field);
    const size_t n = it != f.component->end() && it->is_array() ? it->size() : 0;
    if (n < min) {
      errors.push_back(Where(f, field) + " has " + std::to_string(n) + " entries, at least " + std::to_string(min) +
                       " are needed");
      return out;
    }
    for (size_t i = 0; i < n; ++i) {
      const std::string ref = RefOf((*it)[i]);
      engine::Vec3 p(0);
      if (ref.empty() || !ObjectAt(root, ref, &p))
        errors.push_back(Where(f, field) + "[" + std::to_string(i) + "] names no object of the level");
      out.push_back(p);
    }
    return out;
  }
  float Number(const Found& f, const std::string& field, float fallback) const {
    auto it = f.component->find(field);
    return it != f.component->end() && it->is_number() ? it->get<float>() : fallback;
  }
  // A controller asset with the parameters and states the code sets and plays.
  void Controller(const Found& f, const std::string& field, const std::vector<std::string>& parameters,
                  const std::vector<std::string>& states) {
    auto it = f.component->find(field);
    const std::string path = it != f.component->end() && it->is_string() ? it->get<std::string>() : "";
    if (path.empty()) {
      errors.push_back(Where(f, field) + " is not set");
      return;
    }
    auto controller = engine.Get<engine::Resources>().Load<engine::AnimatorController>(path);
    if (!controller) {
      errors.push_back(Where(f, field) + " names \"" + path + "\", which is not a controller");
      return;
    }
    for (const std::string& p : parameters) {
      bool has = false;
      for (const auto& q : controller->parameters) has = has || q.name == p;
      if (!has) errors.push_back(Where(f, field) + ": " + path + " has no parameter \"" + p + "\"");
    }
    for (const std::string& s : states)
      if (controller->layers.empty() || controller->layers[0].FindState(s) < 0)
        errors.push_back(Where(f, field) + ": " + path + " has no state \"" + s + "\"");
  }
  void Template(const Found& f, const std::string& field) {
    auto it = f.component->find(field);
    const std::string path = it != f.component->end() && it->is_string() ? it->get<std::string>() : "";
    if (path.empty() || !engine.Get<engine::Resources>().Exists<engine::Template>(path))
      errors.push_back(Where(f, field) + (path.empty() ? " is not set" : " names \"" + path + "\", which does not exist"));
  }
};

// Euler degrees of an object, or zero.
engine::Vec3 RotationOf(const Json& o) {
  auto r = o.find("rotation");
  if (r == o.end() || !r->is_array() || r->size() != 3) return engine::Vec3(0);
  for (const Json& v : *r)
    if (!v.is_number()) return engine::Vec3(0);
  return engine::Vec3((*r)[0].get<float>(), (*r)[1].get<float>(), (*r)[2].get<float>());
}

}  // namespace

float LongestFairMove() { return YuJing::kSeeAt - (PersonReaction::kMean + PersonReaction::kSpread); }

std::vector<std::string> CheckEscapeLevel(engine::Engine& engine, const std::string& file, const Json& root) {
  std::vector<std::string> errors;
  Checker check{engine, file, root, errors};
  std::vector<Found> managers, guards, prisoners;
  FindComponents(root, "YueYuManager", "", managers);
  FindComponents(root, "YuJing", "", guards);
  FindComponents(root, "YueYuPlayer", "", prisoners);
  if (managers.empty()) return errors;
  for (const Found& m : managers) {
    for (const char* field : {"player", "yuJing", "cam", "lightArea", "endArea"}) check.Ref(m, field);
    const std::vector<engine::Vec3> spots = check.Refs(m, "hidePoints", 2);
    if (check.Number(m, "gameTime", 60) <= 0) errors.push_back(check.Where(m, "gameTime") + " must be above 0");
    // Each move as the prisoner makes it: out of cover to his side, then on to the next spot.
    const std::string who = m.component->contains("player") ? RefOf((*m.component)["player"]) : "";
    const Json* object = who.empty() ? nullptr : ObjectAt(root, who, nullptr);
    std::vector<Found> runner;
    if (object) FindComponents(*object, "YueYuPlayer", who, runner);
    if (runner.empty() || runner[0].object != object || spots.size() < 2) continue;
    const float speed = check.Number(runner[0], "speed", 3), side = check.Number(runner[0], "sideOffset", 1);
    if (speed <= 0) continue;  // reported below
    const engine::Vec3 right = engine::math::Euler(RotationOf(*object)) * engine::math::kRight;
    bool left = m.component->value("isLeft", true);
    for (size_t i = 1; i < spots.size(); ++i, left = !left) {
      const engine::Vec3 out = spots[i - 1] + (left ? right : -right) * side;
      const float seconds = (side + glm::length(spots[i] - out)) / speed;
      if (seconds > LongestFairMove())
        errors.push_back(check.Where(runner[0], "speed") + ": the move to hidePoints[" + std::to_string(i) + "] takes " +
                         std::to_string(seconds) + " s, longer than the " + std::to_string(LongestFairMove()) +
                         " s a player has after the guard's warning");
    }
  }
  for (const Found& p : prisoners) {
    check.Template(p, "modelTemplate");
    check.Controller(p, "rac", {"Run", "Hide", "Look", "Lose", "ForceLose", "Win", "IsLeft"}, {"HideLeft", "HideRight"});
    if (check.Number(p, "speed", 3) <= 0) errors.push_back(check.Where(p, "speed") + " must be above 0");
  }
  for (const Found& g : guards) {
    check.Template(g, "modelTemplate");
    check.Controller(g, "rac", {"Walk", "Stop", "Idle", "TurnBack", "ChuiShao", "ChuiShao_Zheng", "CanTurnBack"}, {});
    if (check.Ref(g, "viewArea")) {
      // His cone is the engine's vision fan, stopped by the obstacle layers it films.
      const std::string ref = RefOf((*g.component)["viewArea"]);
      std::vector<Found> fans;
      FindComponents(*ObjectAt(root, ref, nullptr), "FieldOfVisionRenderer", ref, fans);
      if (fans.empty() || fans[0].object != ObjectAt(root, ref, nullptr))
        errors.push_back(check.Where(g, "viewArea") + ": \"" + ref + "\" holds no FieldOfVisionRenderer");
      else if (check.Number(fans[0], "cullingMask", 0) == 0)
        errors.push_back(check.Where(fans[0], "cullingMask") + " is 0, so no obstacle stops the guard's cone");
    }
    check.Ref(g, "hint");
    const float speed = check.Number(g, "Speed", 2);
    if (speed <= 0) errors.push_back(check.Where(g, "Speed") + " must be above 0");
    const std::vector<engine::Vec3> path = check.Refs(g, "movePoints", 2);
    float length = 0;
    for (size_t i = 1; i < path.size(); ++i) length += glm::length(path[i] - path[i - 1]);
    // Walking time before the last look-back: each earlier one holds him for its whole length.
    std::vector<float> schedule;
    if (auto it = g.component->find("turnBackTime"); it != g.component->end() && it->is_array())
      for (const Json& t : *it) schedule.push_back(t.is_number() ? t.get<float>() : 0);
    float walked = 0;
    for (size_t k = 0; k < schedule.size(); ++k) {
      if (schedule[k] <= 0) errors.push_back(check.Where(g, "turnBackTime") + "[" + std::to_string(k) + "] must be above 0");
      walked += std::max(schedule[k] - (k > 0 ? YuJing::kWalkAt : 0.0f), 0.0f);
    }
    if (!schedule.empty() && speed > 0 && walked * speed >= length && !g.component->contains("exitPos"))
      errors.push_back(check.Where(g, "exitPos") + " is not set, and a look-back can fall after the path's end");
    else if (g.component->contains("exitPos"))
      check.Ref(g, "exitPos");
  }
  if (guards.empty()) errors.push_back(file + ": no object holds the YuJing guard the manager needs");
  return errors;
}

void AddEscapeContentRules(engine::Engine& engine) {
  auto* validator = engine.Find<engine::Validator>();
  if (!validator) return;
  validator->AddRule("escape levels", [](engine::Engine& e, std::vector<std::string>& errors) {
    engine::Resources& resources = e.Get<engine::Resources>();
    for (const auto& entry : resources.List()) {
      if (entry.kind != engine::Template::kAssetName || entry.path.rfind("Levels/", 0) != 0) continue;
      auto tpl = resources.Load<engine::Template>(entry.path);
      if (!tpl || !tpl->root) continue;  // a malformed file is reported by the file check
      for (auto& problem : CheckEscapeLevel(e, entry.file.string(), *tpl->root)) errors.push_back(problem);
    }
  });
}

}  // namespace lockup
