#pragma once
// Events widgets raise (a button's onClick): calls bound in content, made through the type
// registry by component type and method name, then listeners added from code.
//
//   "onClick": [{"target": {"ref": "Canvas/Main"}, "component": "MainMenu", "method": "OnPlay"},
//               {"target": {"ref": "Canvas/Main"}, "method": "Ping", "argument": 3}]
//
// Without "component", every component of the target that has the method is called.
// "argument" (bool, number or string) is passed to a method taking one.

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

class SceneObject;

// The same type as the registry's MethodArg.
using UiCallArg = std::variant<std::monostate, bool, int, float, std::string>;

struct UiCall {
  Ref<SceneObject> target;
  std::string component;  // registered type name; empty: any component with the method
  std::string method;
  UiCallArg argument;
};

class UiEvent {
 public:
  std::vector<UiCall> calls;

  // Returns an id for RemoveListener.
  int AddListener(std::function<void()> fn);
  bool RemoveListener(int id);
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  // The bound calls in order, then the listeners. A call whose target is gone, or lacks the
  // component or method, is skipped with a warning.
  void Invoke();

 private:
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
