#pragma once
// The live scene: every scene object, their lifecycle hooks and their deferred destruction.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

class Engine;

class Scene {
 public:
  explicit Scene(Engine& engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return *engine_; }

  // A new, empty, active object at the root (or under parent, keeping local placement at zero).
  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);

  // Building hierarchies without hooks (templates): create with BeginConstruction, fill it,
  // then FinishConstruction brings the whole tree alive: every Awake/OnEnable of the new tree
  // runs before any of its Start hooks.
  SceneObject& BeginConstruction(std::string name, Transform* parent = nullptr);
  void FinishConstruction(SceneObject& root);
  // Several roots built together (a scene): all exist, and can be found, before any awakes.
  void FinishConstruction(const std::vector<SceneObject*>& roots);

  // Deferred to the end of the frame. Safe to call twice or on an object being destroyed.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  // Immediately, with hooks (scene unloads, shutdown). Not during hook iteration of that object.
  void DestroyNow(SceneObject* object);

  // Root objects in creation order.
  std::vector<SceneObject*> roots() const;
  const std::vector<Transform*>& rootTransforms() const { return roots_; }
  size_t objectCount() const { return objects_.size(); }
  // First active object with that name anywhere, or a path from a root ("Canvas/Main/Play").
  SceneObject* Find(std::string_view nameOrPath) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (SceneObject* root : roots())
      if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (SceneObject* root : roots())
      for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
  }

  // Frame steps, called by the engine's frame loop.
  void RunPendingStarts();
  void FixedUpdate();
  void Update();
  void LateUpdate();
  void FlushDestroyed();
  void BroadcastFocus(bool focused);
  void BroadcastQuit();
  // Destroys every object that does not survive scene loads (immediately).
  void Clear(bool includePersistent = false);

  // Calls fn for every live (enabled, active, awake) component.
  void ForEachLive(const std::function<void(Component&)>& fn);

  // Moves on whenever the shape of the scene changes: objects made or removed, parents,
  // sibling order or active flags changed, components added, brought alive or switched off.
  // Systems that keep their own view of the hierarchy rebuild it when it moves.
  uint64_t structureStamp() const { return structureStamp_; }
  void MarkStructureChanged() { ++structureStamp_; }

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;

  void Register(std::unique_ptr<SceneObject> object);
  // Brings components in and under `object` in line with their activity: Awake, OnEnable, OnDisable.
  void RefreshTree(SceneObject& object);
  void RefreshComponent(Component& c);
  void SetLive(Component& c, bool live);
  void DestroyTree(SceneObject& object);
  void Unregister(SceneObject& object);
  void CompactLive();
  template <typename Hook>
  void ForLiveStarted(Hook hook);

  Engine* engine_;
  std::vector<std::unique_ptr<SceneObject>> objects_;  // unordered; SceneObject::sceneIndex_
  std::vector<Transform*> roots_;                      // root order
  std::vector<Component*> live_;
  uint64_t structureStamp_ = 0;
  bool liveHoles_ = false;
  int iterating_ = 0;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<SceneObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
};

}  // namespace engine
