/*
 * Walks a level table as a player who wins each level would, and reports where it breaks the
 * progression rules. KeyChestLevels counts keys level by level; ProgressionProblems checks kinds,
 * neighbours and first meetings, then measures the gaps between the chests that walk returns.
 * Levels count from 1 and wrap through RowOf, so both functions return early on an empty table.
 */
#include "game/flow/progression.h"

#include <algorithm>
#include <set>

#include "game/base/tools.h"
#include "game/flow/global.h"
#include "game/flow/mini_game_kind.h"

namespace lockup {

namespace {

// Level 1 is row 0: with 6 rows, level 7 gives (7 - 1) % 6 = 0, the first row again. The table
// must not be empty, or the modulo divides by zero, and level must be at least 1.
const Level& RowOf(const std::vector<Level>& rows, int level) { return rows[size_t(level - 1) % rows.size()]; }

std::string Describe(const Level& l) {
  return MiniGameKinds::NameOf(l.type) + " " + Tools::Join(l.type, "_", l.typeid_);
}

}  // namespace

std::vector<int> KeyChestLevels(const std::vector<Level>& rows, const std::function<bool(const Level&)>& placesKey,
                                int levels) {
  std::vector<int> chests;
  if (rows.empty()) return chests;
  int keyCount = 0;
  int lastGetKeyLevel = 0;
  for (int level = 1; level <= levels; ++level) {
    // The rule is given the level of the last key and the keys now held, so the levels have to be
    // walked in order.
    if (placesKey(RowOf(rows, level)) && Global::IsShowKey(lastGetKeyLevel, level, keyCount)) {
      ++keyCount;
      lastGetKeyLevel = level;
    }
    // Tested after this level's key is counted, so the chest falls on the level of the last key:
    // keys at 1, 3 and 5 open it at 5. The count restarts, but lastGetKeyLevel stays.
    if (keyCount >= Global::kKeysToOpenChest) {
      chests.push_back(level);
      keyCount = 0;
    }
  }
  return chests;
}

std::vector<std::string> ProgressionProblems(const std::vector<Level>& rows,
                                             const std::function<bool(const Level&)>& placesKey,
                                             const ProgressionRules& rules) {
  std::vector<std::string> problems;
  if (rows.empty()) return problems;  // reported with the table
  const int size = int(rows.size());

  std::set<int> present;
  for (const Level& l : rows) present.insert(l.type);
  for (int kind : rules.kinds)
    if (!present.count(kind))
      problems.push_back("no level plays kind " + std::to_string(kind) + " (" + MiniGameKinds::NameOf(kind) + ")");

  for (int level = 1; level <= size; ++level) {
    const Level& a = RowOf(rows, level);
    const Level& b = RowOf(rows, level + 1);
    // On the last row, b is the first row again. A table of one row is its own neighbour, so it is
    // exempt.
    if (size > 1 && a.type == b.type)
      problems.push_back("levels " + std::to_string(level) + " and " + std::to_string(level + 1) + " both play " +
                         MiniGameKinds::NameOf(a.type) + " (" + Describe(a) + ", " + Describe(b) + ")");
  }

  std::set<int> met;
  for (int level = 1; level <= size; ++level) {
    const Level& l = RowOf(rows, level);
    // The insert succeeds once per type, so later variants of a kind are not looked at.
    if (met.insert(l.type).second && l.typeid_ != 1)
      problems.push_back("level " + std::to_string(level) + " introduces " + MiniGameKinds::NameOf(l.type) + " with " +
                         Describe(l) + ", not its variant 1");
  }

  const std::vector<int> chests = KeyChestLevels(rows, placesKey, 2 * size);
  if (chests.empty()) {
    problems.push_back("a player who wins every level never opens the key chest");
    return problems;
  }
  // Zero stands for the start: the first gap is measured from it, and the message words it that
  // way.
  int before = 0;
  for (int chest : chests) {
    const int gap = chest - before;
    if (gap < rules.minKeyChestGap || gap > rules.maxKeyChestGap)
      problems.push_back("the key chest opens after level " + std::to_string(chest) + ", " + std::to_string(gap) +
                         " levels after " + (before ? "the one before (level " + std::to_string(before) + ")" : "the start") +
                         "; it should be " + std::to_string(rules.minKeyChestGap) + " to " +
                         std::to_string(rules.maxKeyChestGap));
    before = chest;
  }
  // The stretch after the last chest has an upper bound alone, as the next chest may still come.
  // With 6 rows, a last chest at 5 leaves 12 - 5 = 7 levels, a problem when the maximum is 6.
  if (2 * size - before > rules.maxKeyChestGap)
    problems.push_back("no key chest after level " + std::to_string(before) + " in the " + std::to_string(2 * size - before) +
                       " levels to the end of the second loop");
  return problems;
}

}  // namespace lockup
