/*
 * Keeps the tree of transforms and works out world placement from local values. Local setters mark
 * the subtree dirty, and localToWorld() rebuilds a matrix only when it is next read. World setters
 * convert their value into the parent's space and pass it to the local setters, so the local
 * values are the only source of truth. Rotation and scale are composed by walking the parents, not
 * taken from the matrix. Changes of parent or order also tell the scene.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <atomic>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {
// One counter for all transforms, so a stamp is never handed out twice. The first is 1, which
// leaves 0 for a transform that hasn't been marked yet.
uint64_t NextStamp() {
  static uint64_t stamp = 0;
  return ++stamp;
}
}  // namespace

// Roots live in the scene's list, so the same code can reorder roots and children. The choice
// depends on parent_, so call this again after changing it.
std::vector<Transform*>& Transform::siblings() {
  return parent_ ? parent_->children_ : object_->scene().roots_;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(size_t index) const {
  return index < children_.size() ? children_[index] : nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

void Transform::MarkDirty() {
  // Invariant: a dirty transform has only dirty descendants, so the walk stops early.
  if (worldDirty_) return;
  worldDirty_ = true;
  // Only the step from clean to dirty takes a new stamp: two moves with no matrix read between
  // them share one.
  changeStamp_ = NextStamp();
  for (Transform* c : children_) c->MarkDirty();
}

// The list entry has to go before parent_ is cleared, because siblings() picks the list by
// parent_. Afterwards the transform is in no list until the caller adds it to one.
void Transform::DetachFromParent() {
  auto& list = siblings();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // IsChildOf counts the transform itself, so this also refuses making it its own parent.
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  if (parent && &parent->object().scene() != &object().scene()) return;
  // World values and activity must be read before detaching; later they would be composed from the
  // new parent.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  bool wasActive = object().activeInHierarchy();

  DetachFromParent();
  parent_ = parent;
  siblings().push_back(this);
  object().scene().MarkStructureChanged();
  worldDirty_ = false;  // force MarkDirty to walk the subtree
  MarkDirty();

  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vec3 parentScale = parent ? parent->lossyScale() : Vec3(1);
    // World scale 2 under a parent scale of 4 gives local 0.5. An axis the parent scales to zero
    // gets 0 instead of infinity.
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    SetLocalScale({safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                   safeDiv(worldScale.z, parentScale.z)});
  }
  // Moving between an active and an inactive parent changes the effective activity without
  // touching the object's own flag, so the scene has to refresh the subtree.
  if (wasActive != object().activeInHierarchy()) object().scene().RefreshTree(object());
}

int Transform::GetSiblingIndex() const {
  auto& list = const_cast<Transform*>(this)->siblings();
  auto it = std::find(list.begin(), list.end(), this);
  // -1 means the transform is in no list, as between detaching and attaching.
  return it == list.end() ? -1 : int(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = siblings();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Clamped after removal, so the top index is the number of other siblings: with three in the
  // list, 3 becomes 2. SetAsLastSibling relies on this.
  index = std::clamp(index, 0, int(list.size()));
  list.insert(list.begin() + index, this);
  object().scene().MarkStructureChanged();
}

void Transform::SetAsLastSibling() { SetSiblingIndex(int(siblings().size())); }

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty names are skipped, so "/Main//Play" equals "Main/Play" and an empty path returns this
    // transform.
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->object().name() == name) {
        // The first child of that name wins, and the search doesn't go back to try a later
        // namesake.
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

// Builds the path from the end by walking up. `relativeTo` itself is left out; if it isn't an
// ancestor, the path runs to the root.
std::string Transform::Path(const Transform* relativeTo) const {
  std::string out;
  for (const Transform* t = this; t && t != relativeTo; t = t->parent_)
    out = t->object().name() + (out.empty() ? "" : "/" + out);
  return out;
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  // Keeps the length at one, so rounding from repeated turns doesn't build up.
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
}

const Mat4& Transform::localToWorld() const {
  if (worldDirty_) {
    Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
    // Reading through the parent cleans every ancestor first, which upholds MarkDirty's invariant:
    // a clean transform has no dirty parent.
    world_ = parent_ ? parent_->localToWorld() * local : local;
    worldDirty_ = false;
  }
  return world_;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

// The matrix is column-major; its fourth column is the translation.
Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  return q;
}

// A per-axis product that ignores rotation. A child yawed 90 degrees under a (2,1,1) parent still
// reports (2,1,1), though it is its own z axis that gets stretched.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
  return s;
}

void Transform::SetPosition(const Vec3& p) {
  SetLocalPosition(parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1.0f)) : p);
}

void Transform::SetRotation(const Quat& q) {
  // Chosen so that the parent's rotation times the local one gives q.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  return Vec3(worldToLocal() * Vec4(p, 1.0f));
}
Vec3 Transform::InverseTransformDirection(const Vec3& d) const {
  return glm::inverse(rotation()) * d;
}
// With w = 0 the translation drops out but scale still applies, unlike TransformDirection, which
// only rotates.
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(localToWorld() * Vec4(v, 0.0f)); }

void Transform::Translate(const Vec3& delta, Space space) {
  SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
  Quat turn = math::Euler(eulerDegrees);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * turn);
  else
    SetRotation(turn * rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat turn = math::AngleAxis(degrees, axis);
  // Turns the offset from the point, then the object by the same amount, so it keeps the same side
  // towards the point.
  SetPosition(point + turn * (position() - point));
  SetRotation(turn * rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - position();
  // A target at the object's own position gives no direction, so the rotation is left alone.
  if (glm::length(d) > 1e-6f) SetRotation(math::LookRotation(d, up));
}

}  // namespace engine
