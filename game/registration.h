#pragma once
// Each area of the game registers its component types and content rules in one function;
// the game's install calls them all.

namespace engine {
class Engine;
}

namespace lockup {

void RegisterSlap(engine::Engine& engine);         // minigames/slap
void RegisterSkins(engine::Engine& engine);        // rewards: skins and the character preview
void RegisterLuckyChest(engine::Engine& engine);   // rewards: the lucky chest
void RegisterKeyChest(engine::Engine& engine);     // rewards: the key chest
void RegisterProgress(engine::Engine& engine);     // rewards: the character progress screen
void RegisterStore(engine::Engine& engine);        // rewards: the store

}  // namespace lockup
