#pragma once
// Each reward area registers its component types and content rules in one function; the game's
// install calls them all.

namespace engine {
class Engine;
}

namespace lockup {

void RegisterSkins(engine::Engine& engine);        // skins and the character preview
void RegisterLuckyChest(engine::Engine& engine);   // the lucky chest
void RegisterKeyChest(engine::Engine& engine);     // the key chest
void RegisterProgress(engine::Engine& engine);     // the character progress screen
void RegisterStore(engine::Engine& engine);        // the store

}  // namespace lockup
