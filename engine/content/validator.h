#pragma once
// The content check behind `lockup --validate`: every resource file under the content roots is
// loaded, every template and scene is built (without coming alive) so that unknown types and
// fields, bad values, unresolved references and missing resources are reported, and then the
// rules that modules and the game add run.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class Validator : public Subsystem {
 public:
  // A rule appends one message per problem found.
  using Rule = std::function<void(Engine&, std::vector<std::string>& errors)>;

  void AddRule(std::string name, Rule rule) { rules_.push_back({std::move(name), std::move(rule)}); }

  struct Report {
    std::vector<std::string> errors;
    int filesChecked = 0;
    bool ok() const { return errors.empty(); }
  };
  Report Run(Engine& engine);

 private:
  struct Named {
    std::string name;
    Rule rule;
  };
  std::vector<Named> rules_;
};

}  // namespace engine
