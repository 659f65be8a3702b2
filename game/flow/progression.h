#pragma once
// What a level table promises a player who plays it through: every kind, never one kind twice in
// a row (the table's end runs on into its start), each kind first met at its variant 1, and the
// key chest at a steady rhythm.

#include <functional>
#include <string>
#include <vector>

#include "game/base/data_tables.h"

namespace lockup {

// The levels after whose win a player who wins every level from a fresh save opens the key chest,
// over `levels` levels (the table wraps as the flow plays it). He picks up the key of every level
// that places one while the flow shows keys (`Global::IsShowKey`'s rule), the chest opens once he
// holds three, and its three openings spend them (he takes no video for more).
std::vector<int> KeyChestLevels(const std::vector<Level>& rows, const std::function<bool(const Level&)>& placesKey,
                                int levels);

struct ProgressionRules {
  std::vector<int> kinds;     // the types every table plays
  int minKeyChestGap = 8;     // levels from one key chest to the next (from level 0 to the first)
  int maxKeyChestGap = 12;
};

// What the table breaks of the rules, each a sentence naming the levels; empty when it keeps them.
// The key chest is walked over two loops of the table, so the wrap counts too.
std::vector<std::string> ProgressionProblems(const std::vector<Level>& rows,
                                             const std::function<bool(const Level&)>& placesKey,
                                             const ProgressionRules& rules);

}  // namespace lockup
