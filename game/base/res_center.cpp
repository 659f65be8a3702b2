#include "game/base/res_center.h"

namespace lockup {

ResCenter::Cache& ResCenter::cache() {
  static Cache c;
  return c;
}

engine::Resources& ResCenter::Cache::resources() {
  engine::Resources& r = engine::Engine::Current().Get<engine::Resources>();
  // A new engine (a new run in the same process) starts with an empty cache.
  if (owner != r.serial()) {
    entries.clear();
    owner = r.serial();
  }
  return r;
}

engine::SceneObject* ResCenter::InstantiateRes(const std::string& path, engine::Transform* parent) {
  auto tpl = LoadTemplate(path);
  return tpl ? engine::Instantiate(engine::Engine::Current().scene(), *tpl, parent) : nullptr;
}

}  // namespace lockup
