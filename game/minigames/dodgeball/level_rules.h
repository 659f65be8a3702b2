#pragma once
// What `lockup --validate` asks of a dodgeball level asset: its ZaRenManager names every part
// the match needs, four AI runners and five places round the bottle.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Engine;
}

namespace lockup {

// The problems of one level asset's root object, each "file: object: ZaRenManager: field: reason".
std::vector<std::string> CheckZaRenLevel(const nlohmann::json& root, const std::string& file);
// Adds the check of every level asset that holds a ZaRenManager.
void AddZaRenLevelRule(engine::Engine& engine);

}  // namespace lockup
