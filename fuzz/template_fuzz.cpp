// Fuzz target: the template and scene loader on any bytes. The input is read as a JSON file the
// way the resources read one, then built as a template (or a scene, when it holds "objects")
// against every type the game registers, without coming alive. Nested templates resolve
// against the game's content.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/content/json_text.h"
#include "engine/content/template.h"
#include "engine/testing/harness.h"
#include "game/lockup.h"

namespace {
engine::testing::Harness* game = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log::SetStderrEnabled(false);
  static engine::testing::Harness harness(lockup::Definition());
  game = &harness;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto root = std::make_unique<nlohmann::json>();
  std::string error;
  if (!engine::ParseJsonText(text, *root, error)) return 0;
  engine::Engine& e = game->engine();
  if (root->is_object() && root->contains("objects")) {
    engine::SceneAsset scene;
    scene.name = scene.file = "fuzz.scene.json";
    scene.data = std::move(root);
    engine::CheckScene(e, scene);
  } else if (root->is_object()) {
    engine::Template tpl;
    tpl.file = "fuzz.template.json";
    tpl.root = std::move(root);
    engine::CheckTemplate(e, tpl);
  }
  return 0;
}
