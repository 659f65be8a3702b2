#pragma once
// `lockup --level TYPE_TYPEID`: plays one level asset at once, for a look, a test or a designer.
// The level flow starts as usual with that asset in place of the stored level's row; as soon as
// the main screen opens, play is pressed. Retries replay the asset; the next level is the table's.

#include <optional>
#include <string>
#include <utility>

#include "engine/core/component.h"

namespace engine {
class Engine;
}

namespace lockup {

class LevelLaunch : public engine::Component {
  LOCKUP_COMPONENT(LevelLaunch)

 public:
  // "3_2" → (3, 2); none for anything else.
  static std::optional<std::pair<int, int>> Parse(const std::string& text);
  // False (with the reason in `error`) when the text is malformed or the asset does not exist.
  static bool Start(engine::Engine& engine, const std::string& text, std::string& error);

 protected:
  void Update() override;
};

}  // namespace lockup
