#pragma once
// The game's own content checks, run by `lockup --validate`.

namespace engine {
class Engine;
}

namespace lockup {

// Tables: rows too short for their row class (file and line), the level rows' assets, the reward
// tuning asset's rules, and a clip for every sound the game plays.
void AddContentRules(engine::Engine& engine);

}  // namespace lockup
