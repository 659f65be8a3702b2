/*
 * Switches scenes and answers questions about the build list. LoadScene only checks that the scene
 * exists and queues LoadSceneNow, which fetches the asset, clears the scene, builds the new
 * objects and then finishes them together.
 */
#include "engine/content/scene_manager.h"

#include <nlohmann/json.hpp>

#include "engine/content/resources.h"
#include "engine/core/log.h"

namespace engine {

using json = nlohmann::json;

SceneManager::SceneManager(Engine& engine) : engine_(&engine) {}

const std::vector<std::string>& SceneManager::buildScenes() {
  if (buildLoaded_) return build_;
  // Set before the load, so a missing or malformed list is tried once and then stays empty.
  buildLoaded_ = true;
  auto list = engine_->Get<Resources>().Load<JsonAsset>("Scenes/Build");
  if (!list) return build_;
  const json& data = *list->data;
  if (data.is_object() && data.contains("scenes") && data["scenes"].is_array())
    for (const json& s : data["scenes"])
      if (s.is_string()) build_.push_back(s.get<std::string>());
  return build_;
}

int SceneManager::activeBuildIndex() {
  const auto& scenes = buildScenes();
  for (size_t i = 0; i < scenes.size(); ++i)
    if (scenes[i] == activeName_) return int(i);
  return -1;
}

bool SceneManager::LoadScene(const std::string& name) {
  if (!engine_->Get<Resources>().Exists<SceneAsset>("Scenes/" + name)) {
    log::Error("No scene named '", name, "'");
    return false;
  }
  // `name` is captured by value: the caller's string may change or be gone when the frame ends.
  engine_->AtEndOfFrame([this, name] { LoadSceneNow(name); });
  return true;
}

bool SceneManager::LoadScene(int buildIndex) {
  const auto& scenes = buildScenes();
  if (buildIndex < 0 || size_t(buildIndex) >= scenes.size()) {
    log::Error("No scene at build index ", buildIndex);
    return false;
  }
  return LoadScene(scenes[size_t(buildIndex)]);
}

bool SceneManager::LoadSceneNow(const std::string& name) {
  auto asset = engine_->Get<Resources>().Load<SceneAsset>("Scenes/" + name);
  if (!asset) {
    log::Error("No scene named '", name, "'");
    return false;
  }
  Scene& scene = engine_->scene();
  // The asset is already in hand, so a scene that can't be loaded leaves the current one
  // untouched.
  scene.Clear(false);
  activeName_ = name;
  std::vector<std::string> errors;
  auto roots = BuildSceneObjects(*engine_, *asset, errors);
  for (auto& e : errors) log::Error(e);
  // Every object of the scene exists before any of them comes alive.
  scene.FinishConstruction(roots);
  // False doesn't undo the switch; the objects that could be built stay.
  return errors.empty();
}

}  // namespace engine
