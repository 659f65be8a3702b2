#pragma once
// Loads scenes from content by name or by build index. The build list is the JSON data asset
// "Scenes/Build": {"scenes": ["Main", …]}. A load replaces every object that does not survive
// scene loads; it happens at the end of the frame it was asked for.

#include <string>
#include <vector>

#include "engine/content/template.h"

namespace engine {

class SceneManager : public Subsystem {
 public:
  explicit SceneManager(Engine& engine);

  const std::vector<std::string>& buildScenes();
  // False (logged) when the scene does not exist. The load itself runs at the end of the frame.
  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  // Immediately (start-up, tools). Returns false with the errors logged.
  bool LoadSceneNow(const std::string& name);
  void ReloadActive() { LoadScene(activeName_); }

  const std::string& activeName() const { return activeName_; }
  int activeBuildIndex();

 private:
  Engine* engine_;
  std::vector<std::string> build_;
  bool buildLoaded_ = false;
  std::string activeName_;
};

}  // namespace engine
