#pragma once
// A scene object's placement: local position, rotation and scale under an optional parent.
// World values are composed from the parents and cached until something above changes.

#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class SceneObject;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(SceneObject& owner) : object_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return *object_; }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  Transform& root();
  // worldPositionStays keeps the world placement; false keeps the local values instead.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  // A direct child by name, or a path of names separated by '/'. Null when missing.
  Transform* Find(std::string_view path) const;
  // The path of names from the root (or from `relativeTo`), e.g. "Canvas/Main/Play".
  std::string Path(const Transform* relativeTo = nullptr) const;

  // Local placement.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }
  void SetLocalScale(const Vec3& s);

  // World placement.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * math::kForward; }
  Vec3 right() const { return rotation() * math::kRight; }
  Vec3 up() const { return rotation() * math::kUp; }
  void SetForward(const Vec3& f) { SetRotation(math::LookRotation(f, math::kUp)); }

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const;
  Vec3 TransformVector(const Vec3& v) const;

  void Translate(const Vec3& delta, Space space = Space::Self);
  void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void LookAt(const Vec3& target, const Vec3& up = math::kUp);

  // Bumped whenever the world placement changes (this or any parent), for systems that mirror it.
  uint64_t changeStamp() const { return changeStamp_; }

 private:
  friend class SceneObject;
  friend class Scene;
  std::vector<Transform*>& siblings();
  void MarkDirty();
  void DetachFromParent();

  SceneObject* object_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  mutable Mat4 world_{1.0f};
  mutable bool worldDirty_ = true;
  uint64_t changeStamp_ = 0;
};

}  // namespace engine
