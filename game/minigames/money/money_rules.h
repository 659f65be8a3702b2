#pragma once
// The money throw's content rules for `lockup --validate`: each of its level assets, built as the
// game builds it (a variant on its base template), holds the parts the manager, the player's view,
// the inmates and the officers need.

#include <string>
#include <vector>

namespace engine {
class Engine;
struct Template;
}  // namespace engine

namespace lockup {

// The problems of one money-throw level asset, each naming the file, the object and the field.
// Problems of the build itself (a reference to no object) are the file check's to report; a
// reference left empty by one is reported here as missing.
std::vector<std::string> CheckMoneyLevel(engine::Engine& engine, const std::string& file, const engine::Template& tpl);
// The same for a level asset given as JSON text.
std::vector<std::string> CheckMoneyLevel(engine::Engine& engine, const std::string& file, const std::string& jsonText);

}  // namespace lockup
