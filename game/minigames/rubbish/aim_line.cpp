/*
 * Predicts a throw and draws it. SetAimLine samples the flight from the object's position into
 * poses, walks the segments until one strikes something, cuts the line there and hands the points
 * to the line renderer. The bin last struck is kept in laJiTong between calls, so that it can be
 * reverted once the line leaves it.
 */
#include "game/minigames/rubbish/aim_line.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/core/clock.h"
#include "game/minigames/rubbish/la_ji_tong.h"

namespace lockup {

// Found on first use and then cached. The material is copied because the dash texture and its
// scale are written to it, which would otherwise show on whatever else shares it.
engine::LineRenderer* AimLine::Line() {
  if (line_) return line_.get();
  line_ = GO->GetComponent<engine::LineRenderer>();
  if (!line_) return nullptr;
  // Its own copy of the line material, with a dash: a lit texel and a clear one, repeated.
  auto* rs = engine().Find<engine::RenderSystem>();
  std::shared_ptr<engine::Material> source = line_->material ? line_->material.ptr
                                             : rs ? rs->DefaultMaterial(engine::BuiltinShader::Line)
                                                  : nullptr;
  if (source) {
    auto own = std::make_shared<engine::Material>(*source);
    auto dash = engine::Texture::FromPixels(2, 1, {255, 255, 255, 255, 255, 255, 255, 0});
    dash->wrap = engine::WrapMode::Repeat;
    dash->filter = engine::FilterMode::Point;
    own->SetMainTexture(dash);
    line_->material.ptr = own;
    line_->material.path.clear();
  }
  return line_.get();
}

// Checked for a single step, t = h: the gravity term is g (h² + h²) / 2 = g h², the full step that
// velocity-first integration makes. The textbook g t² / 2 would give half of that and drift from
// the real piece.
engine::Vec3 AimLine::Flight(const engine::Vec3& p0, const engine::Vec3& v, const engine::Vec3& g, float t) {
  // Semi-implicit steps of h add g h² n(n+1)/2 = g (t² + t h) / 2 after n = t / h steps.
  const float h = float(engine::Clock::kFixedStep);
  return p0 + v * t + 0.5f * g * (t * t + t * h);
}

void AimLine::SetAimLine(const engine::Vec3& v, int n) {
  n = std::max(n, 1);
  // n segments need n + 1 points: 32 gives 33 poses and 32 lengths.
  if (poses.size() != size_t(n + 1)) {
    poses.assign(size_t(n + 1), engine::Vec3(0));
    lens.assign(size_t(n), 0);
  }
  const engine::Vec3 p0 = transform().position();
  poses[0] = p0;
  // Time to come back to launch height, plus a tail that shrinks as the flight grows. With v.y =
  // 4.905 and gravity.y = -9.81, t0 is 1 s and the line covers 1 + 1/2 = 1.5 s. gravity.y must not
  // be zero.
  const float t0 = -2 * v.y / gravity.y;
  dt = (t0 + 1 / (t0 + 1)) / float(n);
  for (int i = 1; i <= n; ++i) {
    // The default dirPara of 0.5 makes the factor 1, leaving gravity as it is.
    poses[size_t(i)] = Flight(p0, v, 2 * dirPara * gravity, float(i) * dt);
    lens[size_t(i - 1)] = glm::length(poses[size_t(i)] - poses[size_t(i - 1)]);
  }
  lenSum = 0;
  count_ = n + 1;
  bool hit = false;
  auto& physics = engine().Get<engine::PhysicsWorld>();
  for (int i = 0; i < n; ++i) {
    const engine::Vec3 d = poses[size_t(i + 1)] - poses[size_t(i)];
    // A segment of no length is never cast, which also keeps d / len from dividing by zero.
    const float len = lens[size_t(i)];
    // A piece of some size strikes where its surface first touches: the line follows its centre.
    auto h = len <= 0     ? std::nullopt
             : radius > 0 ? physics.SphereCast(poses[size_t(i)], radius, d / len, len, kStrikes,
                                               engine::QueryTriggers::Ignore)
                          : physics.Raycast(poses[size_t(i)], d / len, len, kStrikes, engine::QueryTriggers::Ignore);
    if (!h) {
      lenSum += len;
      continue;
    }
    hit = true;
    LaJiTong* bin = h->collider && h->collider->object().CompareTag("LaJiTong")
                        ? h->collider->object().GetComponentInParent<LaJiTong>()
                        : nullptr;
    if (bin) {
      // The old bin is reverted before the new one is kept, so one bin at most stays changed.
      if (laJiTong && laJiTong.get() != bin) laJiTong->Revert();
      bin->Change();
      laJiTong = bin;
    } else {
      Clear();
    }
    poses[size_t(i + 1)] = radius > 0 ? poses[size_t(i)] + d / len * h->distance : h->point;
    lens[size_t(i)] = h->distance;
    // A strike in segment i keeps points 0 to i + 1, so i = 4 leaves 6. Points after that stay in
    // poses but are not drawn, and the next call rewrites them.
    count_ = i + 2;
    lenSum += lens[size_t(i)];
    break;
  }
  if (!hit) Clear();
  if (engine::LineRenderer* line = Line()) {
    line->useWorldSpace = true;
    line->positions.assign(poses.begin(), poses.begin() + count_);
    // The dash tiling follows the drawn length: 2.5 units give 20.
    scale.x = lenSum * 8;
    if (line->material) line->material->SetMainTextureScale(scale);
  }
}

// Lets go of the bin only. The drawn points remain, so a caller that wants the line gone must also
// deactivate the object.
void AimLine::Clear() {
  if (laJiTong) laJiTong->Revert();
  laJiTong = nullptr;
}

void AimLine::Register(engine::TypeRegistry& registry) {
  registry.Register<AimLine>()
      .Field("gravity", &AimLine::gravity)
      .Field("dirPara", &AimLine::dirPara)
      .Field("radius", &AimLine::radius)
      .Field("dt", &AimLine::dt)
      .Field("lenSum", &AimLine::lenSum)
      .Field("scale", &AimLine::scale);
}

}  // namespace lockup
