/*
 * Turns the key by its speed times the frame's duration, so the frame rate does not matter: at 180
 * degrees per second, a 0.02 second frame adds 3.6 degrees.
 */
#include "game/rewards/key_entity.h"

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"

namespace lockup {

void KeyEntity::Update() {
  transform().Rotate({0, rotateSpeed * engine().clock().deltaTime(), 0}, engine::Space::World);
}

void KeyEntity::Register(engine::TypeRegistry& registry) {
  registry.Register<KeyEntity>().Field("rotateSpeed", &KeyEntity::rotateSpeed);
}

}  // namespace lockup
