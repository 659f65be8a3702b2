/*
 * Holds one process-wide list of mini-game kinds, filled through Add and looked up by type or by
 * manager name. Add checks a descriptor before taking it; a refusal is logged and its text kept
 * until Clear. Find and FindByManager return pointers into the list itself, so they are good until
 * the next Add or Clear, and a null answer means no kind matched.
 */
#include "game/flow/mini_game_kind.h"

#include <algorithm>

#include "engine/content/template.h"
#include "engine/core/log.h"

namespace lockup {

namespace {
std::vector<MiniGameKind>& Kinds() {
  static std::vector<MiniGameKind> kinds;
  return kinds;
}
std::vector<std::string>& RefusedKinds() {
  static std::vector<std::string> refused;
  return refused;
}
bool Refuse(std::string why) {
  engine::log::Error(why);
  RefusedKinds().push_back(std::move(why));
  return false;
}
}  // namespace

// Both checks run before the list is touched, so a refused kind leaves it as it was.
bool MiniGameKinds::Add(MiniGameKind kind) {
  const std::string self = "mini-game kind '" + kind.name + "' (type " + std::to_string(kind.type) + ")";
  if (kind.type <= 0 || kind.name.empty() || kind.prefix.empty() || kind.manager.empty())
    return Refuse(self + " needs a type above 0, a name, a prefix and a manager");
  for (const MiniGameKind& k : Kinds())
    if (k.type == kind.type || k.name == kind.name)
      return Refuse(self + " clashes with kind '" + k.name + "' (type " + std::to_string(k.type) + ")");
  Kinds().push_back(std::move(kind));
  // Sorting after each Add keeps All in type order however the kinds arrive: adding types 3, 1, 2
  // leaves 1, 2, 3.
  std::sort(Kinds().begin(), Kinds().end(), [](const auto& a, const auto& b) { return a.type < b.type; });
  return true;
}

const MiniGameKind* MiniGameKinds::Find(int type) {
  for (const MiniGameKind& k : Kinds())
    if (k.type == type) return &k;
  return nullptr;
}

const MiniGameKind* MiniGameKinds::FindByManager(std::string_view managerType) {
  for (const MiniGameKind& k : Kinds())
    if (k.manager == managerType) return &k;
  return nullptr;
}

const std::vector<MiniGameKind>& MiniGameKinds::All() { return Kinds(); }

void MiniGameKinds::Clear() {
  Kinds().clear();
  RefusedKinds().clear();
}

const std::vector<std::string>& MiniGameKinds::Refused() { return RefusedKinds(); }

std::string MiniGameKinds::NameOf(int type) {
  const MiniGameKind* k = Find(type);
  return k ? k->name : "other";
}

std::unique_ptr<AutoplayBot> MiniGameKinds::MakeBot(int type) {
  const MiniGameKind* k = Find(type);
  // Null covers both an unknown type and a kind without a bot; calling an empty std::function
  // would throw.
  return k && k->bot ? k->bot() : nullptr;
}

std::function<std::vector<std::string>(engine::Engine&, const engine::Template&)> CheckBuiltLevel(BuiltLevelRule rule) {
  // The rule is captured by value because the returned function outlives this call.
  return [rule](engine::Engine& engine, const engine::Template& tpl) {
    std::vector<std::string> errors;
    engine::InspectTemplate(engine, tpl, [&](const engine::SceneObject& root) { rule(root, tpl.file, errors); });
    return errors;
  };
}

}  // namespace lockup
