/*
 * Starts the object's particle system on awake, then runs two repeating timers that switch its
 * colour over lifetime on and off.
 */
#include "game/minigames/escape/light_effect.h"

#include "engine/content/registry.h"
#include "engine/render/particle_system.h"

namespace lockup {

void LightEffect::OnAwake() {
  ps = object().GetComponent<engine::ParticleSystem>();
  if (ps) ps->Play();
}

void LightEffect::Start() {
  InvokeRepeating(
      [this] {
        if (!ps) return;
        ps->Play();
        ps->colorOverLifetime.enabled = true;
      },
      kFirst, kEvery);
  // Both timers share one period, which keeps their offset fixed: on at 5 and 15 s, off at 5.75
  // and 15.75 s.
  InvokeRepeating(
      [this] {
        if (ps) ps->colorOverLifetime.enabled = false;
      },
      kColourOff, kEvery);
}

void LightEffect::Register(engine::TypeRegistry& registry) {
  registry.Register<LightEffect>().Field("ps", &LightEffect::ps);
}

}  // namespace lockup
