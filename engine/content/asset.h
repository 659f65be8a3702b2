#pragma once
// A resource held by a component field: the path it was loaded from and the loaded resource.
// Kept apart from field_traits.h so component headers need not pull in the JSON library.

#include <memory>
#include <string>

namespace engine {

template <typename T>
struct Asset {
  std::string path;
  std::shared_ptr<T> ptr;
  T* get() const { return ptr.get(); }
  T* operator->() const { return ptr.get(); }
  T& operator*() const { return *ptr; }
  explicit operator bool() const { return ptr != nullptr; }
};

// Plain structs in components give themselves `static void Reflect(StructFields<S>&)`.
template <typename S>
class StructFields;

}  // namespace engine
