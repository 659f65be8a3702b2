#pragma once
// Cached resource loading by path: a path that loaded once is never loaded again; a missing one
// is tried again next time.

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "game/base/tools.h"

namespace lockup {

class ResCenter {
 public:
  // The cached resource as T; none when missing or when the path holds another kind.
  template <typename T>
  static std::shared_ptr<T> LoadRes(const std::string& path) {
    auto& c = cache();
    engine::Resources& resources = c.resources();
    if (auto it = c.entries.find(path); it != c.entries.end())
      return *it->second.type == typeid(T) ? std::static_pointer_cast<T>(it->second.res) : nullptr;
    auto res = resources.template LoadUncached<T>(path);
    if (res) c.entries.insert_or_assign(path, Entry{&typeid(T), res});
    return res;
  }
  static std::shared_ptr<engine::Template> LoadTemplate(const std::string& path) {
    return LoadRes<engine::Template>(path);
  }
  // A new copy of the template at path, or none.
  static engine::SceneObject* InstantiateRes(const std::string& path, engine::Transform* parent = nullptr);

 private:
  struct Entry {
    const std::type_info* type;
    std::shared_ptr<void> res;
  };
  struct Cache {
    uint64_t owner = 0;  // the serial of the resources the entries came from
    std::unordered_map<std::string, Entry> entries;
    engine::Resources& resources();
  };
  static Cache& cache();
};

}  // namespace lockup
