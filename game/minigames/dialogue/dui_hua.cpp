/*
 * Reads the interrogation's tree out of the scene hierarchy and checks that it can be played to an
 * end. GetNext merges children and `jumpTo` into one ordered list, and Walk follows that list from
 * the start, alternating between line and answer. DialogueTreeProblems reports broken nodes first;
 * when there are none, it works backwards from the endings to find the lines that loop for ever.
 */
#include "game/minigames/dialogue/dui_hua.h"

#include <map>
#include <set>
#include <utility>

#include "engine/content/registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/base/tools.h"

namespace lockup {

bool DuiHua::HasNext() const { return transform().childCount() > 0; }

std::vector<DuiHua*> DuiHua::GetNext() const {
  std::vector<DuiHua*> next;
  for (engine::Transform* child : transform().children())
    if (DuiHua* d = child->object().GetComponent<DuiHua>()) next.push_back(d);
  // Last, so it is the reply of an answer without children, and the second answer of a line with
  // one child.
  if (jumpTo) next.push_back(jumpTo.get());
  return next;
}

void DuiHua::Register(engine::TypeRegistry& registry) {
  registry.Register<DuiHua>()
      .Field("content", &DuiHua::content)
      .Field("isTruth", &DuiHua::isTruth)
      .Field("isLie", &DuiHua::isLie)
      .Field("isWin", &DuiHua::isWin)
      .Field("isLose", &DuiHua::isLose)
      .Field("jumpTo", &DuiHua::jumpTo);
}

namespace {

// A node met as a line of the interrogator, or as an answer of the player.
enum class Role { kLine, kAnswer };
using State = std::pair<const DuiHua*, Role>;

// A depth-first walk over node and role together, since a `jumpTo` can reach one node both as a
// line and as an answer, and each role has its own rules.
struct Walk {
  std::map<State, std::vector<State>> next;  // every state reached from the start, with its successors
  std::set<State> endings;
  std::vector<std::string> problems;

  static std::string Where(const DuiHua* d) { return d->transform().Path() + ": DuiHua: "; }

  void Visit(State s) {
    if (next.count(s)) return;
    // The entry exists before the recursion, so a `jumpTo` back to this state stops at the check
    // above.
    std::vector<State>& out = next[s];
    const auto [d, role] = s;
    const std::vector<DuiHua*> successors = d->GetNext();
    if (role == Role::kLine) {
      if (!d->HasNext()) {
        if (d->isWin || d->isLose)
          endings.insert(s);
        else
          problems.push_back(Where(d) + "a line with no answers must end the dialogue (isWin or isLose)");
        return;
      }
      if (successors.size() < 2) {
        problems.push_back(Where(d) + Tools::Join("a line needs two answers; it has ", successors.size()));
        return;
      }
      out = {{successors[0], Role::kAnswer}, {successors[1], Role::kAnswer}};
    } else {
      if (successors.empty()) {
        problems.push_back(Where(d) + "an answer needs a reply (a child or jumpTo)");
        return;
      }
      out = {{successors[0], Role::kLine}};
    }
    const std::vector<State> copy = out;  // `next` may grow under the reference
    for (const State& n : copy) Visit(n);
  }

  // The states from which an ending can be reached.
  std::set<State> ReachingAnEnding() const {
    std::set<State> good = endings;
    // Repeats until a pass adds nothing. With line A offering B and C, B leading to an ending and
    // C jumping back to A: B joins, then A, then C.
    for (bool grew = true; grew;) {
      grew = false;
      for (const auto& [s, out] : next)
        if (!good.count(s))
          for (const State& n : out)
            if (good.count(n)) {
              good.insert(s);
              grew = true;
              break;
            }
    }
    return good;
  }
};

}  // namespace

std::vector<std::string> DialogueTreeProblems(const DuiHua* start) {
  if (!start) return {};
  Walk walk;
  walk.Visit({start, Role::kLine});
  // A broken node has no successors recorded, so the loop check would wrongly blame the lines
  // before it.
  if (!walk.problems.empty()) return walk.problems;
  const std::set<State> good = walk.ReachingAnEnding();
  std::set<const DuiHua*> told;
  for (const auto& [s, out] : walk.next)
    if (s.second == Role::kLine && !good.count(s) && told.insert(s.first).second)
      walk.problems.push_back(Walk::Where(s.first) + "no ending can be reached from here (a loop without a way out)");
  return walk.problems;
}

}  // namespace lockup
