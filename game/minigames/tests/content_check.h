#pragma once
// For the kinds' content-rule tests: the content check run over a scratch content root (level
// tables and assets written by the test) in front of the game's own content.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/validator.h"
#include "engine/testing/harness.h"
#include "engine/testing/support.h"
#include "game/lockup.h"

namespace lockup::testing {

struct ContentCheck {
  explicit ContentCheck(const engine::testing::TempDir& dir) {
    engine::testing::HarnessOptions o;
    o.contentRoots = engine::ContentRootsFor(dir.path());
    for (auto& root : engine::DefaultContentRoots()) o.contentRoots.push_back(root);
    engine::testing::Harness h(lockup::Definition(), o);
    errors = h.engine().Get<engine::Validator>().Run(h.engine()).errors;
  }
  // Some error holds the text.
  bool Has(const std::string& text) const {
    return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(text) != std::string::npos; });
  }
  // Some error names the file and holds the text.
  bool Has(const std::string& file, const std::string& text) const {
    return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
      return e.find(file) != std::string::npos && e.find(text) != std::string::npos;
    });
  }
  std::vector<std::string> errors;
};

}  // namespace lockup::testing
