#pragma once
// The game's own content checks, run by `lockup --validate`.

#include <string>
#include <vector>

namespace engine {
class Engine;
class SceneObject;
struct Template;
}

namespace lockup {

// Tables: rows too short for their row class (file and line), the level rows' assets, each level
// table's progression (game/flow/progression.h), the reward tuning asset's rules, and a clip for
// every sound the game plays.
void AddContentRules(engine::Engine& engine);

// The level assets ("Levels/Level_8_1") of the type that either level table names, each once.
std::vector<std::string> LevelAssetsOfType(engine::Engine& engine, int type);

// What the level asset's kind says against it (its declared rules), before it is built.
std::vector<std::string> KindRuleProblems(engine::Engine& engine, const engine::Template& level, int type);

// Why a built level asset of the type cannot be played: it holds no manager of its kind (or, for a
// type no kind claims, no manager at all), or its manager finds a part missing. Empty when playable.
std::vector<std::string> LevelProblems(const engine::SceneObject& level, int type);

}  // namespace lockup
