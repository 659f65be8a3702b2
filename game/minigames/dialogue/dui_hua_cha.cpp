/*
 * Brings the prisoner's model out on demand and hands the outcome to its animator. Init must come
 * before Win or Lose, which do nothing while `anim` is unset; a repeated Init returns at once,
 * even if the first found no template.
 */
#include "game/minigames/dialogue/dui_hua_cha.h"

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "game/minigames/dialogue/shen_xun_guan.h"

namespace lockup {

void DuiHuaCha::Init() {
  if (hasInited) return;
  hasInited = true;
  anim = SpawnCharacter(*this, modelTemplate, rac);
}

void DuiHuaCha::Win() {
  if (anim) anim->SetTrigger("Win");
}

void DuiHuaCha::Lose() {
  if (anim) anim->SetTrigger("Lose");
}

void DuiHuaCha::Register(engine::TypeRegistry& registry) {
  registry.Register<DuiHuaCha>()
      .Field("modelTemplate", &DuiHuaCha::modelTemplate)
      .Field("rac", &DuiHuaCha::rac)
      .Field("anim", &DuiHuaCha::anim)
      .Field("hasInited", &DuiHuaCha::hasInited);
}

}  // namespace lockup
