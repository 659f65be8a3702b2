#pragma once
// Weak handles to scene objects and components. The engine destroys objects at the end of a
// frame; from then on every handle to them reads as empty, so code can ask "does it still exist?"
// without ever touching freed memory.

#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

struct Liveness {
  bool alive = true;
};

// Base of everything a handle can point at (scene objects and components).
class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // False once the engine has destroyed the object (handles to it read as empty).
  bool alive() const { return life_->alive; }
  // A process-wide creation number: stable ordering and debugging.
  uint64_t instanceId() const { return id_; }
  const std::shared_ptr<Liveness>& life() const { return life_; }

 private:
  std::shared_ptr<Liveness> life_;
  uint64_t id_;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) life_ = static_cast<const Object*>(target)->life();
  }
  Ref(T& target) : Ref(&target) {}
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    life_.reset();
    ptr_ = nullptr;
  }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  std::shared_ptr<const Liveness> life_;
  T* ptr_ = nullptr;
};

}  // namespace engine
