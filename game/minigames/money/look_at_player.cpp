/*
 * Sets the object's yaw each frame to the bearing of the player's eye.
 */
#include "game/minigames/money/look_at_player.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "game/minigames/money/zhao_yu_you_manager.h"

namespace lockup {

void LookAtPlayer::Update() {
  ZhaoYuYouManager* m = ZhaoYuYouManager::Instance();
  if (!m) return;
  engine::Transform& t = transform();
  const engine::Vec3 d = m->PlayerPos() - t.position();
  // Straight above or below the player there is no bearing, so the last yaw stays.
  if (d.x * d.x + d.z * d.z < 1e-8f) return;
  engine::Vec3 euler = t.eulerAngles();
  // An offset of x 1 and z 1 gives 45 degrees.
  euler.y = std::atan2(d.x, d.z) * engine::math::kRad2Deg;
  t.SetEulerAngles(euler);
}

void LookAtPlayer::Register(engine::TypeRegistry& registry) { registry.Register<LookAtPlayer>(); }

}  // namespace lockup
