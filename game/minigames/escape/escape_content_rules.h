#pragma once
// What `lockup --validate` checks in every escape level asset: the parts the manager and the
// guard need, a path the guard can walk, an exit wherever a look-back can fall after the path's
// end, every move between hiding spots shorter than the guard's warning, and the controllers'
// parameters and states.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Engine;
struct Template;
}

namespace lockup {

// The longest a move between hiding spots may take: a person who taps just before the "!" shows
// (the tap landing a slow reaction later) is back in cover before the guard sees.
float LongestFairMove();

// Problems of one level asset, built as the game builds it (a variant on its base template), each
// naming the file, the object and the field. Problems of the build itself (a reference to no
// object, a missing resource) are the file check's to report.
std::vector<std::string> CheckEscapeLevel(engine::Engine& engine, const std::string& file, const engine::Template& tpl);
std::vector<std::string> CheckEscapeLevel(engine::Engine& engine, const std::string& file, const nlohmann::json& root);

}  // namespace lockup
