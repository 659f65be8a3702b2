/*
 * Keeps one factory per level type in a function-local map, built on first use, so registration
 * works even during static initialisation.
 */
#include "game/core/autoplay_bot.h"

#include <map>

namespace lockup {

namespace {
std::map<int, AutoplayBotFactory>& Bots() {
  static std::map<int, AutoplayBotFactory> bots;
  return bots;
}
}  // namespace

void RegisterAutoplayBot(int type, AutoplayBotFactory factory) { Bots()[type] = std::move(factory); }

std::unique_ptr<AutoplayBot> MakeAutoplayBot(int type) {
  auto it = Bots().find(type);
  return it == Bots().end() || !it->second ? nullptr : it->second();
}

}  // namespace lockup
