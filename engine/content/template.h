#pragma once
// Templates and scenes: JSON files describing hierarchies of scene objects and their components.
//
//   { "name": "Door", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Rotator", "enabled": true, "speed": 30 } ],
//     "children": [ … ],
//     "template": "Props/Hinge" }      // optional: this object is an instance of another template
//
// A template file holds one such object (its root). A scene file holds {"objects": [ … ]}.
// References inside a file are {"ref": "path"}: in a template the path of names below its root
// ("" is the root); in a scene the path from a root object ("Canvas/Main/Play").

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/content/resources.h"

namespace engine {

class TypeRegistry;

// A parsed JSON file; the tree itself stays parsed, so instances are quick to build.
struct JsonAsset {
  static constexpr std::string_view kAssetName = "JsonAsset";
  JsonAsset();
  ~JsonAsset();
  std::string file;
  std::unique_ptr<nlohmann::json> data;
};

struct Template {
  static constexpr std::string_view kAssetName = "Template";
  Template();
  ~Template();
  std::string file;
  std::unique_ptr<nlohmann::json> root;
};

struct SceneAsset {
  static constexpr std::string_view kAssetName = "Scene";
  SceneAsset();
  ~SceneAsset();
  std::string name;
  std::string file;
  std::unique_ptr<nlohmann::json> data;
};

// How far from its parent an object of content may be placed, in each coordinate: beyond, the
// floats that place it lose their precision and physics its footing.
constexpr float kWorldLimit = 100000;

// Adds the loaders for JSON data (.json), templates (.template.json), scenes (.scene.json) and
// curves (.curve.json), and registers the content module's subsystems on the engine.
void InstallContent(Engine& engine, std::vector<fs::path> roots);

// A fresh copy of a template under parent (or at the root). Null when the template is null.
// Every Awake/OnEnable of the copy runs before this returns; Start waits for the next frame.
SceneObject* Instantiate(Scene& scene, const Template& tpl, Transform* parent = nullptr);
SceneObject* Instantiate(Scene& scene, const Template& tpl, const Vec3& position, const Quat& rotation,
                         Transform* parent = nullptr);
// A copy of a template still under construction: nothing in it has awoken or started, so it can
// be looked over first. Bring it alive with Scene::FinishConstruction, or drop it with
// Scene::DestroyNow. Null when nothing could be built.
SceneObject* BuildInstance(Scene& scene, const Template& tpl, Transform* parent = nullptr);
// A copy of a live object and its children: registered fields are copied, references into the
// copied tree are remapped to the copies, references outside it are kept.
SceneObject* Instantiate(Scene& scene, const SceneObject& original, Transform* parent = nullptr);

// A scene's root objects, built but not yet alive (Scene::FinishConstruction brings them alive).
std::vector<SceneObject*> BuildSceneObjects(Engine& engine, const SceneAsset& scene,
                                            std::vector<std::string>& errors);

// Builds a template or scene without bringing it alive, to check it: the errors found.
std::vector<std::string> CheckTemplate(Engine& engine, const Template& tpl);
std::vector<std::string> CheckScene(Engine& engine, const SceneAsset& scene);
// Builds a template without bringing it alive, hands its root to `inspect` (for content rules
// that look at the built objects and their fields), then destroys it: the errors of the build.
// `inspect` is not called when nothing could be built.
std::vector<std::string> InspectTemplate(Engine& engine, const Template& tpl,
                                         const std::function<void(const SceneObject& root)>& inspect);

}  // namespace engine
