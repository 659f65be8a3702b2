/*
 * Finds and rewinds a chest's animator, and opens the lid with a trigger. The rewind is a free
 * function, as the small chests use it too.
 */
#include "game/rewards/big_chest.h"

#include "engine/content/registry.h"

namespace lockup {

void InitChestAnimator(engine::Ref<engine::Animator>& anima, engine::SceneObject& self) {
  if (!anima) anima = self.GetComponentInChildren<engine::Animator>(true);
  if (!anima) return engine::log::Error("chest '", self.name(), "': no animator");
  // A trigger still pending from an earlier Open is dropped first, or the rewound chest could open
  // again unasked.
  anima->ResetTrigger(BigChest::kOpenTrigger);
  // Setting the controller again starts it over at its default (closed) state.
  if (auto controller = anima->runtimeAnimatorController()) anima->SetRuntimeAnimatorController(controller);
}

void BigChest::Init() { InitChestAnimator(mAnima, object()); }

void BigChest::Open() {
  if (mAnima) mAnima->SetTrigger(kOpenTrigger);
}

void BigChest::Register(engine::TypeRegistry& registry) {
  registry.Register<BigChest>().Field("mAnima", &BigChest::mAnima).Method("Open", &BigChest::Open);
}

}  // namespace lockup
