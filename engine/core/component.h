#pragma once
// Components: behaviour attached to a scene object. The engine calls their hooks in the frame
// order: Awake and OnEnable when they come alive, Start before their first update, FixedUpdate,
// Update and LateUpdate while enabled in an active object, OnDisable and OnDestroy at the end.

#include <string>
#include <string_view>

#include "engine/core/ref.h"

namespace engine {

class Engine;
class Scene;
class SceneObject;
class Transform;

// Declares a component's registered type name, e.g. LOCKUP_COMPONENT(Rotator).
#define LOCKUP_COMPONENT(Type)                                       \
 public:                                                             \
  static constexpr std::string_view kTypeName = #Type;               \
  std::string_view TypeName() const override { return kTypeName; }  \
                                                                     \
 private:

class Component : public Object {
 public:
  ~Component() override;

  virtual std::string_view TypeName() const = 0;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  Scene& scene() const;
  Engine& engine() const;
  const std::string& name() const;

  // The component's own switch. Hooks follow it only while its object is active.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, in an active hierarchy, and brought alive (its OnEnable has run).
  bool isActiveAndEnabled() const { return live_; }
  bool started() const { return started_; }
  // Destroy() was called; it goes at the end of the frame.
  bool destroying() const { return destroying_; }

 protected:
  Component() = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Scene;
  friend class SceneObject;

  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool startQueued_ = false;
  bool destroying_ = false;
  bool destroyedHookRan_ = false;
  size_t liveIndex_ = 0;  // slot in the scene's live list while live_
};

}  // namespace engine
