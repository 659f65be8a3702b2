#pragma once
// What `lockup --validate` checks in every escape level asset: the parts the manager and the
// guard need, a path the guard can walk, an exit wherever a look-back can fall after the path's
// end, and the controllers' parameters and states.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Engine;
}

namespace lockup {

// Problems of one level asset's tree, each naming the file, the object and the field.
std::vector<std::string> CheckEscapeLevel(engine::Engine& engine, const std::string& file, const nlohmann::json& root);
void AddEscapeContentRules(engine::Engine& engine);

}  // namespace lockup
