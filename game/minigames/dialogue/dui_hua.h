#pragma once
// One node of an interrogation: a line of the interrogator or an answer of the player. Its
// successors are the DuiHua of its children in child order, then `jumpTo` when set (a rejoin).
// A line's first two successors are its answers; an answer's first successor is the reply, the
// next line or an ending (isWin or isLose, no children).

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class DuiHua : public engine::Component {
  LOCKUP_COMPONENT(DuiHua)

 public:
  std::string content;
  bool isTruth = false, isLie = false;  // an answer's kind, which picks its button
  bool isWin = false, isLose = false;   // an ending, on a node without children
  engine::Ref<DuiHua> jumpTo;

  // The node has at least one child.
  bool HasNext() const;
  std::vector<DuiHua*> GetNext() const;

  static void Register(engine::TypeRegistry& registry);
};

// What breaks the tree that starts at `start` (none without a start), one message per node, each naming the node's path:
// a line without two answers, an answer without a reply, a line that ends nothing and goes
// nowhere, and a part of the tree from which no ending can be reached (a loop without a way out).
std::vector<std::string> DialogueTreeProblems(const DuiHua* start);

}  // namespace lockup
