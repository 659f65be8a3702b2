#pragma once
// A bin of the rubbish throw. It counts a piece that comes to rest inside it (in its trigger
// area), once; it is highlighted while the aim line ends on it, bumps and sparkles on a catch,
// and shrinks away or grows in as the bins take turns.

#include <vector>

#include "engine/content/asset.h"
#include "engine/content/template.h"
#include "engine/core/curve.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class Collider;
class ParticleSystem;
class Rigidbody;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class TriggerListener;

class LaJiTong : public BaseBehaviour {
  LOCKUP_COMPONENT(LaJiTong)

 public:
  static constexpr int kHighlightLayer = 11;
  static constexpr float kRestSpeed = 0.35f;  // metres a second: slower is at rest
  static constexpr float kRestTime = 0.25f;   // seconds a piece stays that slow inside

  engine::Asset<engine::Template> caiDai;       // confetti at the last bin
  engine::Curve ease{{{0, 0, 0, 4}, {0.5f, 1, 0, 0}, {1, 0, -4, 0}}};  // the catch bump: up and back
  engine::Ref<engine::ParticleSystem> ps;       // played on a catch
  std::vector<engine::Ref<engine::SceneObject>> laJiTong;  // the visible parts, highlighted
  engine::Ref<TriggerListener> trigger;         // the area inside the bin
  engine::Ref<engine::SceneObject> glow;        // shown while highlighted
  bool isShow = true;

  void OnEnter(engine::Collider& other);
  void Change();
  void Revert();
  void Hide();
  void Show();
  bool Highlighted() const { return highlighted_; }

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;
  void FixedUpdate() override;

 private:
  struct Inside {
    engine::Ref<engine::Rigidbody> body;
    float still = 0;
  };
  std::vector<Inside> inside_;
  bool highlighted_ = false;
};

}  // namespace lockup
