#pragma once
// What field loaders need while a file is read: where errors are reported, how references to
// other objects of the same file are resolved once all of them exist, and the resources.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/scene_object.h"

namespace engine {

class LoadContext {
 public:
  LoadContext(Resources& resources, std::string file) : resources_(&resources), file_(std::move(file)) {}
  virtual ~LoadContext() = default;

  Resources& resources() const { return *resources_; }
  const std::string& file() const { return file_; }

  // Records an error at the current location ("file: Root/Child: Image.sprite: reason").
  void Error(const std::string& message);
  // Records an error as it is, for one that belongs to no single place (a cycle through files).
  void AddError(std::string message) { errors_.push_back(std::move(message)); }
  const std::vector<std::string>& errors() const { return errors_; }

  // Location scopes for messages.
  void PushLocation(std::string part) { location_.push_back(std::move(part)); }
  void PopLocation() { location_.pop_back(); }
  std::string Where() const;

  // Finds an object of the file by its path (see the implementations); null when missing.
  virtual SceneObject* ResolvePath(const std::string& path) = 0;

  // Runs fn once every object exists (references are set then).
  void Defer(std::function<void()> fn) { deferred_.push_back({Where(), std::move(fn)}); }
  void RunDeferred();

 private:
  Resources* resources_;
  std::string file_;
  std::vector<std::string> location_;
  std::vector<std::string> errors_;
  struct Deferred {
    std::string where;
    std::function<void()> fn;
  };
  std::vector<Deferred> deferred_;
  std::string deferredWhere_;
  bool inDeferred_ = false;
};

// Maps originals to their copies while live objects are copied.
class CopyContext {
 public:
  void Map(const SceneObject* original, SceneObject* copy) { objects_[original] = copy; }
  void Map(const Component* original, Component* copy) { components_[original] = copy; }
  // The copy of an object inside the copied tree; objects outside it map to themselves.
  SceneObject* MapObject(SceneObject* original) const;
  Component* MapComponent(Component* original) const;

 private:
  std::unordered_map<const SceneObject*, SceneObject*> objects_;
  std::unordered_map<const Component*, Component*> components_;
};

}  // namespace engine
