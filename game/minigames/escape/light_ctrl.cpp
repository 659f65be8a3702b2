/*
 * Looks up the object's Animator on awake, then lets a repeating timer replay the default state of
 * the controller's first layer.
 */
#include "game/minigames/escape/light_ctrl.h"

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/content/registry.h"

namespace lockup {

void LightCtrl::OnAwake() { anim = object().GetComponent<engine::Animator>(); }

void LightCtrl::Start() {
  InvokeRepeating(
      [this] {
        engine::Animator* a = anim.get();
        if (!a) return;
        a->SetEnabled(true);
        const auto& controller = a->runtimeAnimatorController();
        if (!controller || controller->layers.empty()) return;
        const engine::AnimatorLayer& layer = controller->layers[0];
        // The default state is an index, so it is checked against the list before use. Playing at
        // time 0 restarts the state even when it is already running.
        const int state = layer.defaultState;
        if (state >= 0 && state < int(layer.states.size())) a->Play(layer.states[size_t(state)].name, 0, 0);
      },
      kFirst, kEvery);
}

void LightCtrl::Register(engine::TypeRegistry& registry) {
  registry.Register<LightCtrl>().Field("anim", &LightCtrl::anim);
}

}  // namespace lockup
