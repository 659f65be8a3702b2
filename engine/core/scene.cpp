/*
 * Owns the scene's objects and drives their components through their hooks. Components that become
 * live enter one list, which the update passes walk, and queue for Start; they get no updates
 * until RunPendingStarts has run it. Switching one off leaves a null hole, so a running pass keeps
 * valid indices, and the holes are closed once no pass is running. Destroy only queues, and
 * FlushDestroyed does the work.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

Scene::Scene(Engine& engine) : engine_(&engine) {}

Scene::~Scene() { Clear(true); }

// Each object enters as a root, even one made with a parent; CreateObject reparents it afterwards.
void Scene::Register(std::unique_ptr<SceneObject> object) {
  MarkStructureChanged();
  object->sceneIndex_ = objects_.size();
  roots_.push_back(&object->transform_);
  objects_.push_back(std::move(object));
}

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
  auto owned = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& o = *owned;
  Register(std::move(owned));
  if (parent) o.transform_.SetParent(parent, false);
  return o;
}

SceneObject& Scene::BeginConstruction(std::string name, Transform* parent) {
  SceneObject& o = CreateObject(std::move(name), parent);
  o.constructing_ = true;
  return o;
}

void Scene::FinishConstruction(SceneObject& root) {
  root.constructing_ = false;
  RefreshTree(root);
}

void Scene::FinishConstruction(const std::vector<SceneObject*>& roots) {
  // Handles are taken first because a hook in one tree may destroy another root. All flags are
  // cleared before the first refresh, so hooks find no listed root still marked as under
  // construction.
  std::vector<Ref<SceneObject>> refs(roots.begin(), roots.end());
  for (SceneObject* r : roots) r->constructing_ = false;
  for (auto& r : refs)
    if (SceneObject* o = r.get()) RefreshTree(*o);
}

std::vector<SceneObject*> Scene::roots() const {
  std::vector<SceneObject*> out;
  out.reserve(roots_.size());
  for (Transform* t : roots_) out.push_back(&t->object());
  return out;
}

namespace {
void CollectTree(SceneObject& o, std::vector<Ref<SceneObject>>& out) {
  out.emplace_back(&o);
  for (Transform* c : o.transform().children()) CollectTree(c->object(), out);
}

SceneObject* FindByName(Transform& t, std::string_view name) {
  if (!t.object().activeInHierarchy()) return nullptr;
  if (t.object().name() == name) return &t.object();
  for (Transform* c : t.children())
    if (SceneObject* found = FindByName(*c, name)) return found;
  return nullptr;
}
}  // namespace

void Scene::RefreshTree(SceneObject& object) {
  std::vector<Ref<SceneObject>> tree;
  CollectTree(object, tree);
  for (auto& ref : tree) {
    SceneObject* o = ref.get();
    if (!o) continue;
    // Hooks may add components; destruction is deferred, so indices stay valid.
    for (size_t i = 0; i < o->components_.size(); ++i) RefreshComponent(*o->components_[i]);
  }
}

// Awake runs once, the first time the object is active, even for a disabled component. The wanted
// state is worked out after Awake, so a component that disables itself there gets no OnEnable.
void Scene::RefreshComponent(Component& c) {
  SceneObject& o = *c.object_;
  if (!o.alive()) return;
  if (!c.awoken_ && o.activeInHierarchy()) {
    c.awoken_ = true;
    c.Awake();
  }
  bool want = c.enabled_ && o.activeInHierarchy();
  if (want != c.live_) SetLive(c, want);
}

void Scene::SetLive(Component& c, bool live) {
  MarkStructureChanged();
  c.live_ = live;
  if (live) {
    c.liveIndex_ = live_.size();
    live_.push_back(&c);
    // The flag keeps a single queue entry for a component switched off and on again before its
    // Start.
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      pendingStart_.emplace_back(&c);
    }
    c.OnEnable();
  } else {
    live_[c.liveIndex_] = nullptr;
    liveHoles_ = true;
    c.OnDisable();
  }
}

// Slides live entries down in order: [p, null, q] becomes [p, q], and q's index goes from 2 to 1.
// During a pass this would make the loop skip entries.
void Scene::CompactLive() {
  size_t w = 0;
  for (size_t r = 0; r < live_.size(); ++r) {
    if (!live_[r]) continue;
    live_[r]->liveIndex_ = w;
    live_[w++] = live_[r];
  }
  live_.resize(w);
  liveHoles_ = false;
}

void Scene::RunPendingStarts() {
  // Taking the queue first means components that come alive inside a Start wait for the next call.
  // The queued flag is cleared even when the component is off by now, so enabling it later queues
  // it again.
  auto batch = std::move(pendingStart_);
  pendingStart_.clear();
  for (auto& ref : batch) {
    Component* c = ref.get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->live_ && !c->started_) {
      c->started_ = true;
      c->Start();
    }
  }
}

template <typename Hook>
void Scene::ForLiveStarted(Hook hook) {
  // A count rather than a flag, because a hook may begin another pass; only the outermost one
  // compacts.
  ++iterating_;
  // Components that come alive during the pass wait for their Start, and so for the next pass.
  for (size_t i = 0, n = live_.size(); i < n; ++i) {
    Component* c = live_[i];
    if (c && c->started_) hook(*c);
  }
  --iterating_;
  if (iterating_ == 0 && liveHoles_) CompactLive();
}

void Scene::FixedUpdate() {
  ForLiveStarted([](Component& c) { c.FixedUpdate(); });
}
void Scene::Update() {
  ForLiveStarted([](Component& c) { c.Update(); });
}
void Scene::LateUpdate() {
  ForLiveStarted([](Component& c) { c.LateUpdate(); });
}

void Scene::ForEachLive(const std::function<void(Component&)>& fn) {
  ++iterating_;
  for (size_t i = 0, n = live_.size(); i < n; ++i)
    if (Component* c = live_[i]) fn(*c);
  --iterating_;
  if (iterating_ == 0 && liveHoles_) CompactLive();
}

void Scene::BroadcastFocus(bool focused) {
  ForEachLive([focused](Component& c) { c.OnApplicationFocus(focused); });
}

void Scene::BroadcastQuit() {
  ForEachLive([](Component& c) { c.OnApplicationQuit(); });
}

void Scene::Destroy(SceneObject* object) {
  if (!object || !object->alive() || object->destroying_) return;
  object->destroying_ = true;
  destroyObjects_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
  if (!component || !component->alive() || component->destroying_) return;
  component->destroying_ = true;
  destroyComponents_.emplace_back(component);
}

void Scene::FlushDestroyed() {
  // OnDestroy hooks may destroy more; keep going until nothing is queued.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    MarkStructureChanged();
    // Moving the queue out lets hooks queue further destruction without disturbing this loop; new
    // entries are taken in the next round.
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& ref : components) {
      Component* c = ref.get();
      if (!c) continue;
      if (c->live_) SetLive(*c, false);
      if (c->awoken_) c->OnDestroy();
      if (c->live_) SetLive(*c, false);  // re-enabled by its own OnDestroy
      auto& list = c->object_->components_;
      auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);
    }
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& ref : objects)
      if (SceneObject* o = ref.get()) DestroyNow(o);
  }
  if (iterating_ == 0 && liveHoles_) CompactLive();
}

// Works in stages over the whole tree: everything is switched off, then the OnDestroy hooks run,
// then the memory goes. An OnDestroy hook therefore runs after its siblings and children have been
// disabled.
void Scene::DestroyNow(SceneObject* object) {
  if (!object || !object->alive()) return;
  object->destroying_ = true;
  std::vector<Ref<SceneObject>> tree;
  CollectTree(*object, tree);
  for (auto& ref : tree)
    if (SceneObject* o = ref.get()) {
      o->destroying_ = true;
      for (size_t i = 0; i < o->components_.size(); ++i)
        if (o->components_[i]->live_) SetLive(*o->components_[i], false);
    }
  for (auto& ref : tree)
    if (SceneObject* o = ref.get())
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        if (c.awoken_ && !c.destroyedHookRan_) {
          c.destroyedHookRan_ = true;
          c.OnDestroy();
        }
      }
  DestroyTree(*object);
}

void Scene::DestroyTree(SceneObject& object) {
  // Children first; anything a hook attached meanwhile goes too.
  while (!object.transform_.children_.empty()) DestroyTree(object.transform_.children_.back()->object());
  // Components switched on again by a hook leave the live list here without OnDisable, so no later
  // pass meets a freed pointer.
  for (auto& c : object.components_)
    if (c->live_) {
      live_[c->liveIndex_] = nullptr;
      liveHoles_ = true;
      c->live_ = false;
    }
  object.transform_.DetachFromParent();
  Unregister(object);
}

// Fills the gap with the last object instead of shifting: with four objects, removing index 1
// moves index 3 into slot 1 and rewrites its sceneIndex_. The components are destroyed first,
// while the object itself still exists.
void Scene::Unregister(SceneObject& object) {
  MarkStructureChanged();
  size_t index = object.sceneIndex_;
  std::unique_ptr<SceneObject> owned = std::move(objects_[index]);
  if (index + 1 != objects_.size()) {
    objects_[index] = std::move(objects_.back());
    objects_[index]->sceneIndex_ = index;
  }
  objects_.pop_back();
  owned->components_.clear();
  // `owned` goes out of scope here: its liveness flag drops and handles read empty.
}

void Scene::Clear(bool includePersistent) {
  // OnDestroy hooks may create new roots, so the sweep repeats until none is left; the cap of 16
  // rounds stops hooks that keep creating objects from looping for ever.
  for (int guard = 0; guard < 16; ++guard) {
    std::vector<Ref<SceneObject>> doomed;
    for (Transform* t : roots_)
      if (includePersistent || !t->object().persistent_) doomed.emplace_back(&t->object());
    if (doomed.empty()) break;
    for (auto& ref : doomed)
      if (SceneObject* o = ref.get()) DestroyNow(o);
  }
  if (iterating_ == 0 && liveHoles_) CompactLive();
}

SceneObject* Scene::Find(std::string_view nameOrPath) const {
  while (!nameOrPath.empty() && nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
  size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    for (Transform* t : roots_)
      if (SceneObject* found = FindByName(*t, nameOrPath)) return found;
    return nullptr;
  }
  // Canvas/Main/Play splits into root Canvas and path Main/Play; roots sharing the name are tried
  // in turn.
  std::string_view rootName = nameOrPath.substr(0, slash);
  for (Transform* t : roots_) {
    if (t->object().name() != rootName) continue;
    if (Transform* found = t->Find(nameOrPath.substr(slash + 1));
        found && found->object().activeInHierarchy())
      return &found->object();
  }
  return nullptr;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  auto all = FindAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  // Both pushes go in reverse so that pops come out in root and sibling order, parents before
  // children. Children of an inactive object are never pushed.
  std::vector<Transform*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (!t->object().activeInHierarchy()) continue;
    if (t->object().CompareTag(tag)) out.push_back(&t->object());
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  return out;
}

}  // namespace engine
