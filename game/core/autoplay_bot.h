#pragma once
// Bots for `lockup --autoplay N`: one per mini-game kind, each playing its kind's level as a good
// player would, through the same pointer input a player uses.

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace lockup {

class AutoplayBot {
 public:
  virtual ~AutoplayBot() = default;
  // Every frame while the level is being played (after play was pressed, until the result screen).
  virtual void Update(engine::Engine& engine) = 0;
  // A word on how the level went, for the run's report ("2 perfect slaps"); may be empty.
  virtual std::string Summary() const { return {}; }
};

using AutoplayBotFactory = std::function<std::unique_ptr<AutoplayBot>()>;

// Registered by each kind's registration function; a later registration for a type replaces it.
void RegisterAutoplayBot(int type, AutoplayBotFactory factory);
// The bot for a level type, or none when no bot plays that kind.
std::unique_ptr<AutoplayBot> MakeAutoplayBot(int type);

}  // namespace lockup
