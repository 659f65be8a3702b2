#pragma once
// What `lockup --validate` checks of the duel's content: every duel level asset has the parts the
// manager needs, and every thrown object's template has what flying and hitting need.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "game/minigames/duel/weapon_type.h"

namespace engine {
class Engine;
}

namespace lockup {

// Problems of one duel level asset, each naming the file, the object and the field. `bases` are
// the templates it is an instance of, nearest first: objects it does not hold are looked up there.
std::vector<std::string> CheckDuelLevel(const std::string& file, const nlohmann::json& root,
                                        const std::vector<const nlohmann::json*>& bases = {});
// The same for a loaded level asset, with the templates it is an instance of.
std::vector<std::string> CheckDuelLevelAsset(engine::Resources& resources, const engine::Template& tpl);
// Problems of the thrown object template of a type.
std::vector<std::string> CheckWeaponTemplate(const std::string& file, const nlohmann::json& root, WeaponType type);

void AddDuelRules(engine::Engine& engine);

}  // namespace lockup
