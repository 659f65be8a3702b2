#pragma once
// Test helpers: an engine with content and physics installed, shape builders and a component
// that records every physics callback it gets.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/log.h"
#include "engine/core/setup.h"
#include "engine/physics/collider.h"
#include "engine/physics/handlers.h"
#include "engine/physics/module.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::testing {

// Writes and removes a scratch content folder.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& rel, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

class LogLines {
 public:
  LogLines();
  ~LogLines();
  bool Contains(std::string_view needle) const;
  std::vector<std::string> lines;

 private:
  int id_;
};

// Logs "Kind:OtherObject" for every callback, on this component's object.
struct Recorder : Component, TriggerHandler, CollisionHandler {
  LOCKUP_COMPONENT(Recorder)
 public:
  std::vector<std::string> log;
  std::vector<Collision> collisions;  // a copy of every collision callback's argument
  void OnTriggerEnter(Collider& o) override { log.push_back("TriggerEnter:" + o.name()); }
  void OnTriggerStay(Collider& o) override { log.push_back("TriggerStay:" + o.name()); }
  void OnTriggerExit(Collider& o) override { log.push_back("TriggerExit:" + o.name()); }
  void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c); }
  void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c); }
  void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c); }
  int Count(std::string_view entry) const;
  // The log with runs of the same entry folded into "entry×n".
  std::vector<std::string> Folded() const;

 private:
  void Note(const char* kind, const Collision& c) {
    log.push_back(std::string(kind) + ":" + c.object().name());
    collisions.push_back(c);
  }
};

struct PhysicsEngine {
  explicit PhysicsEngine(const std::filesystem::path& root = {});
  Engine engine;
  PhysicsWorld& world() { return engine.Get<PhysicsWorld>(); }
  Scene& scene() { return engine.scene(); }
  // Runs whole frames of one fixed step each.
  void Steps(int n);
  void Seconds(float s) { Steps(int(s / Clock::kFixedStep + 0.5)); }

  SceneObject& Object(const std::string& name, const Vec3& position, Transform* parent = nullptr);
  // A static box, or a dynamic one with mass 1 when body is true.
  BoxCollider& Box(const std::string& name, const Vec3& position, const Vec3& size = Vec3(1), bool body = false);
  SphereCollider& Ball(const std::string& name, const Vec3& position, float radius = 0.5f, bool body = true);
  // A floor whose top is at y = 0.
  BoxCollider& Floor(float halfWidth = 20);
};

}  // namespace engine::testing
