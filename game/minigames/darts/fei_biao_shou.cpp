#include "game/minigames/darts/fei_biao_shou.h"

#include "engine/content/registry.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "game/minigames/darts/reng_fei_biao_manager.h"

namespace lockup {

void FeiBiaoShou::Turn(float degrees, float duration) {
  if (!shou) return;
  engine::Transform& t = shou->transform();
  if (duration <= 0) {
    t.SetLocalRotation(t.localRotation() * engine::math::Euler({0, 0, degrees}));
    return;
  }
  engine::Tweens::LocalRotate(t, {0, 0, degrees}, duration, engine::RotateMode::LocalAxisAdd);
}

void FeiBiaoShou::Shoot() {
  canShoot_ = false;
  if (feiBiao) feiBiao->SetActive(false);
  Turn(kFlick, 0.08f);
  RengFeiBiaoManager* m = RengFeiBiaoManager::Instance();
  if (!m || !m->HasNext()) return;
  Invoke([this] { Suo(); }, 0.7f);
  Invoke([this] { canShoot_ = true; }, 1.1f);
}

void FeiBiaoShou::Suo() {
  if (feiBiao) feiBiao->SetActive(true);
  Turn(-kFlick, 0.2f);
}

void FeiBiaoShou::Revert() {
  canShoot_ = true;
  if (feiBiao) feiBiao->SetActive(true);
  Turn(-kFlick, 0);
}

void FeiBiaoShou::Register(engine::TypeRegistry& registry) {
  registry.Register<FeiBiaoShou>()
      .Field("shou", &FeiBiaoShou::shou)
      .Field("feiBiao", &FeiBiaoShou::feiBiao)
      .Field("point", &FeiBiaoShou::point);
}

}  // namespace lockup
