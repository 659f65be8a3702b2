/*
 * Reads duel levels and thrown object templates as raw JSON and collects readable problems. One
 * checker gathers the errors of one asset and resolves paths in it, falling back to the templates
 * a level is based on. A missing manager or Weapon component ends that check at once, since the
 * rest reads its fields; other problems are added up, so one run can show several. Thrown object
 * templates are checked by the validator rule added at the end, while level assets come in through
 * the mini game kind's level check.
 */
#include "game/minigames/duel/duel_rules.h"

#include <nlohmann/json.hpp>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/content/validator.h"
#include "engine/core/engine.h"

namespace lockup {

namespace {

using json = nlohmann::json;

// The object at a path of names below root ("" is root itself); null when there is none.
const json* FindObject(const json& root, const std::string& path) {
  // Walks one name per round: "a/b" looks for child a of the root, then for b below it. For an
  // empty path the loop never runs and the root itself is returned, so callers that need a child
  // must also test for an empty path.
  const json* at = &root;
  size_t from = 0;
  while (from < path.size()) {
    const size_t slash = path.find('/', from);
    const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    const json* next = nullptr;
    // No break on a match: among siblings of the same name the last one is taken.
    if (auto it = at->find("children"); it != at->end() && it->is_array())
      for (const json& c : *it)
        if (c.value("name", "") == name) next = &c;
    if (!next) return nullptr;
    at = next;
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return at;
}

const json* FindComponent(const json& object, std::string_view type) {
  if (auto it = object.find("components"); it != object.end() && it->is_array())
    for (const json& c : *it)
      if (c.value("type", "") == type) return &c;
  return nullptr;
}

// The path a {"ref": path} value names, or none.
std::optional<std::string> RefPath(const json& component, const char* field) {
  auto it = component.find(field);
  if (it == component.end() || !it->is_object() || !it->contains("ref") || !(*it)["ref"].is_string()) return std::nullopt;
  return (*it)["ref"].get<std::string>();
}

// An empty string counts as not set, the same as a missing field or one of another type.
bool HasText(const json& component, const char* field) {
  auto it = component.find(field);
  return it != component.end() && it->is_string() && !it->get<std::string>().empty();
}

float Number(const json& component, const char* field, float fallback) {
  auto it = component.find(field);
  return it != component.end() && it->is_number() ? it->get<float>() : fallback;
}

struct Checker {
  std::string file;
  std::vector<std::string> errors;
  std::vector<const json*> bases;
  // The object at path in the asset, else in the templates it is an instance of.
  const json* Find(const json& root, const std::string& path) const {
    // The first match is returned whole: an object present in the asset hides the one at the same
    // path in a template, and their components are not merged.
    if (const json* o = FindObject(root, path)) return o;
    for (const json* b : bases)
      if (const json* o = FindObject(*b, path)) return o;
    return nullptr;
  }
  void Error(const std::string& object, const std::string& field, const std::string& what) {
    errors.push_back(file + ": object \"" + object + "\" " + field + ": " + what);
  }
};

void CheckAttacker(Checker& c, const json& root, const std::string& path, const std::string& field, bool hidden) {
  const json* o = c.Find(root, path);
  const json* a = o ? FindComponent(*o, "Attacker") : nullptr;
  if (!a) return c.Error(path, field, "names no object with an Attacker");
  for (const char* needed : {"modelTemplate", "rac"})
    if (!HasText(*a, needed)) c.Error(path, std::string("Attacker.") + needed, "not set");
  auto end = RefPath(*a, "end");
  if (!end || !c.Find(root, *end)) c.Error(path, "Attacker.end", "no aim end point");
  for (const char* optional : {"mid", "endMoveTo"})
    if (auto p = RefPath(*a, optional); p && !c.Find(root, *p))
      c.Error(path, std::string("Attacker.") + optional, "names " + *p + ", which is not in the asset");
  // A runner must reach its place before it aims. With the fallbacks the aim starts at 1 - 0.8 =
  // 0.2 s but the run ends at 0.1 + 4 / 4 = 1.1 s, which is reported; a delay of 1.9 gives 1.1 s
  // and passes. The 1e-4 keeps float rounding from failing such an exact fit, and the speed is
  // tested first because it is the divisor.
  if (a->value("isMove", false)) {
    const float delay = Number(*a, "delay", 1), fly = Number(*a, "flyTime", 0.8f);
    const float speed = Number(*a, "moveSpeed", 4), dst = Number(*a, "moveDst", 4), run = Number(*a, "runDelay", 0.1f);
    if (speed <= 0) c.Error(path, "Attacker.moveSpeed", "a runner needs a speed above 0");
    else if (delay - fly < run + dst / speed - 1e-4f)
      c.Error(path, "Attacker.delay",
              "aims before it arrives: delay - flyTime must be at least runDelay + moveDst / moveSpeed");
  }
  // A missing "active" counts as shown, so a later attacker has to say false outright.
  if (hidden && o->value("active", true)) c.Error(path, field, "a later wave's attacker must be hidden until its wave");
}

// Tag and collider must sit on the same object, at any depth; a tagged object without a collider
// does not end the search.
bool HasWeaponCollider(const json& o) {
  if (o.value("tag", "") == "Weapon")
    for (const char* type : {"BoxCollider", "SphereCollider", "CapsuleCollider"})
      if (FindComponent(o, type)) return true;
  if (auto it = o.find("children"); it != o.end() && it->is_array())
    for (const json& c : *it)
      if (HasWeaponCollider(c)) return true;
  return false;
}

}  // namespace

std::vector<std::string> CheckDuelLevel(const std::string& file, const json& root,
                                        const std::vector<const json*>& bases) {
  Checker c{file, {}, bases};
  // The manager is looked for on the level's own root only, not in its templates.
  const json* m = FindComponent(root, "DuoZiDanManager");
  if (!m) {
    c.Error(root.value("name", ""), "DuoZiDanManager", "the root holds no duel manager");
    return c.errors;
  }
  const std::string name = root.value("name", "");
  auto defender = RefPath(*m, "defender");
  const json* d = defender ? c.Find(root, *defender) : nullptr;
  const json* dc = d ? FindComponent(*d, "Defender") : nullptr;
  if (!dc) {
    c.Error(name, "DuoZiDanManager.defender", "names no object with a Defender");
  } else {
    for (const char* needed : {"modelTemplate", "rac"})
      if (!HasText(*dc, needed)) c.Error(*defender, std::string("Defender.") + needed, "not set");
  }
  if (!HasText(*m, "mingZhongYanWu")) c.Error(name, "DuoZiDanManager.mingZhongYanWu", "no smoke template");
  int waves = 0;
  const char* const kWaves[] = {"attackers", "attackers1", "attackers2"};
  for (int wave = 0; wave < 3; ++wave) {
    const std::string field = std::string("DuoZiDanManager.") + kWaves[wave];
    auto it = m->find(kWaves[wave]);
    if (it == m->end() || !it->is_array() || it->empty()) {
      if (wave == 0) c.Error(name, field, "the first wave has no attacker");
      continue;
    }
    // `waves` counts the filled waves so far, so it falls behind the index after a gap: with the
    // first and third filled, it is 1 at index 2. The manager would count three rounds for such a
    // level yet finish it after the first win, as it steps to the third wave only from the second.
    if (waves < wave) c.Error(name, field, "a wave follows an empty one");
    ++waves;
    for (const json& ref : *it) {
      if (!ref.is_object() || !ref.contains("ref") || !ref["ref"].is_string()) {
        c.Error(name, field, "holds an entry that is not a reference");
        continue;
      }
      CheckAttacker(c, root, ref["ref"].get<std::string>(), field, wave > 0);
    }
  }
  if (waves < 2) c.Error(name, "DuoZiDanManager.attackers1", "a duel needs at least two waves for its row of points");
  return c.errors;
}

std::vector<std::string> CheckWeaponTemplate(const std::string& file, const json& root, WeaponType type) {
  // No bases are passed: a thrown object's parts must all be in its own template.
  Checker c{file, {}, {}};
  const std::string name = root.value("name", "");
  const json* w = FindComponent(root, "Weapon");
  if (!w) {
    c.Error(name, "Weapon", "the root holds no Weapon");
    return c.errors;
  }
  if (w->value("weaponType", "") != WeaponName(type))
    c.Error(name, "Weapon.weaponType", "must be " + std::string(WeaponName(type)));
  auto line = RefPath(*w, "aimLine");
  const json* l = line ? FindObject(root, *line) : nullptr;
  if (!l || !FindComponent(*l, "DuoZiDanAimLine") || !FindComponent(*l, "LineRenderer"))
    c.Error(name, "Weapon.aimLine", "names no object with a DuoZiDanAimLine and a LineRenderer");
  else if (line->empty())
    c.Error(name, "Weapon.aimLine", "the aim line must sit on a child, which is shown and hidden");
  // An empty path would resolve to the root, so it is refused here: these parts have to be
  // children.
  for (const char* needed : {"trail", "rotater"}) {
    auto p = RefPath(*w, needed);
    if (!p || !FindObject(root, *p) || p->empty()) c.Error(name, std::string("Weapon.") + needed, "names no child");
  }
  if (!FindComponent(root, "Rigidbody")) c.Error(name, "Rigidbody", "a thrown object needs its own kinematic body");
  if (!HasWeaponCollider(root)) c.Error(name, "tag", "no collider on an object tagged \"Weapon\"");
  return c.errors;
}

std::vector<std::string> CheckDuelLevelAsset(engine::Resources& resources, const engine::Template& tpl) {
  // The chain of templates the level is an instance of.
  std::vector<std::shared_ptr<engine::Template>> chain;
  // These plain pointers stay valid because `chain` keeps each template loaded until the check
  // returns.
  std::vector<const json*> bases;
  // Follows the template names upwards, nearest first. The limit of 16 ends a chain that loops
  // back on itself, and a template that fails to load ends it without an error of its own; parts
  // that only it would supply are then reported as missing. The level's own root must be loaded
  // already.
  for (const json* at = tpl.root.get(); at->contains("template") && (*at)["template"].is_string() && chain.size() < 16;) {
    auto base = resources.Load<engine::Template>((*at)["template"].get<std::string>());
    if (!base || !base->root) break;
    chain.push_back(base);
    bases.push_back(base->root.get());
    at = base->root.get();
  }
  return CheckDuelLevel(tpl.file, *tpl.root, bases);
}

void AddDuelRules(engine::Engine& engine) {
  engine.Get<engine::Validator>().AddRule("duel", [](engine::Engine& e, std::vector<std::string>& errors) {
    engine::Resources& resources = e.Get<engine::Resources>();
    auto report = [&](const std::vector<std::string>& found) { errors.insert(errors.end(), found.begin(), found.end()); };
    for (int i = 0; i < kWeaponTypeCount; ++i) {
      const std::string path = WeaponResource(WeaponType(i));
      auto tpl = resources.Load<engine::Template>(path);
      if (!tpl || !tpl->root) {
        errors.push_back("no thrown object template " + path);
        continue;
      }
      report(CheckWeaponTemplate(tpl->file, *tpl->root, WeaponType(i)));
    }
  });
}

}  // namespace lockup
