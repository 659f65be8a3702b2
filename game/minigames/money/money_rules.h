#pragma once
// The money throw's content rules for `lockup --validate`: each of its level assets holds the
// parts the manager, the player's view, the inmates and the officers need.

#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace lockup {

// The problems of one money-throw level asset, given as JSON text, each naming the file, the
// object and the field.
std::vector<std::string> CheckMoneyLevel(const std::string& file, const std::string& jsonText);
void AddMoneyRules(engine::Engine& engine);

}  // namespace lockup
