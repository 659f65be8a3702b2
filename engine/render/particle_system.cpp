/*
 * Simulates particles on the CPU and turns them into quads facing the camera whenever they are
 * drawn. Frame time enters through AdvanceFrame and reaches Step, which moves and ages the living
 * particles, runs the emission clock and then refreshes colour and size; Simulate drives the same
 * Step directly. Two shared fields steer it: state_ decides whether frame time has any effect, and
 * emitting_ whether Step makes new particles, so a system told to stop can keep playing until its
 * last particle is gone. The random choices for particles come from one generator seeded in Awake.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <glm/geometric.hpp>

#include "engine/content/field_traits.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/render_fields.h"
#include "engine/render/render_system.h"

namespace engine {

void ParticleBurst::Reflect(StructFields<ParticleBurst>& f) {
  f("time", &ParticleBurst::time);
  f("count", &ParticleBurst::count);
  f("cycles", &ParticleBurst::cycles);
  f("interval", &ParticleBurst::interval);
}

void ParticleEmission::Reflect(StructFields<ParticleEmission>& f) {
  f("enabled", &ParticleEmission::enabled);
  f("rateOverTime", &ParticleEmission::rateOverTime);
  f("bursts", &ParticleEmission::bursts);
}

void ParticleShape::Reflect(StructFields<ParticleShape>& f) {
  f("enabled", &ParticleShape::enabled);
  f("shapeType", &ParticleShape::shapeType);
  f("angle", &ParticleShape::angle);
  f("radius", &ParticleShape::radius);
  f("boxSize", &ParticleShape::boxSize);
  f("randomDirection", &ParticleShape::randomDirection);
}

void ParticleColorOverLifetime::Reflect(StructFields<ParticleColorOverLifetime>& f) {
  f("enabled", &ParticleColorOverLifetime::enabled);
  f("color", &ParticleColorOverLifetime::color);
}

void ParticleSizeOverLifetime::Reflect(StructFields<ParticleSizeOverLifetime>& f) {
  f("enabled", &ParticleSizeOverLifetime::enabled);
  f("size", &ParticleSizeOverLifetime::size);
}

namespace {
constexpr float kGravity = 9.81f;
constexpr float kFixedStep = 0.02f;
}  // namespace

void ParticleSystem::Awake() {
  // The inner cast keeps a negative seed within 32 bits: -1 becomes 4294967295 instead of being
  // sign-extended to 64 bits.
  random_.Seed(autoRandomSeed ? engine().random().NextU32() : uint64_t(uint32_t(randomSeed)));
  seeded_ = true;
}

void ParticleSystem::OnEnable() {
  if (!playOnAwake) return;
  if (prewarm && looping) {
    // Prewarming runs one full duration in fixed steps, start delay included. Simulate leaves the
    // system paused, so the Play that follows resumes it and keeps the particles instead of
    // restarting.
    Simulate(duration, false, true, true);
    Play(false);
  } else {
    Play(false);
  }
}

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
  if (!withChildren) return {this};
  auto all = object().GetComponentsInChildren<ParticleSystem>(true);
  // The system itself is added if the search did not return it, so callers can rely on it being in
  // the list.
  if (std::find(all.begin(), all.end(), this) == all.end()) all.insert(all.begin(), this);
  return all;
}

// Rewinds the emission clock only. Living particles, state_ and the random generator are left
// alone, so a caller that wants an empty start clears the particles first.
void ParticleSystem::Restart() {
  time_ = 0;
  delayLeft_ = std::max(startDelay, 0.0f);
  rateCarry_ = 0;
  freshCycle_ = true;
  emitting_ = true;
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* p : Family(withChildren)) {
    if (p->state_ == State::Paused) {
      p->state_ = State::Playing;
      continue;
    }
    // A system that was stopped but still has particles out is Playing with emitting_ false. It
    // restarts here and keeps those particles, while one that is still emitting is left
    // undisturbed.
    if (p->state_ == State::Stopped || !p->emitting_) p->Restart();
    p->state_ = State::Playing;
  }
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* p : Family(withChildren))
    if (p->state_ == State::Playing) p->state_ = State::Paused;
}

// With particles left, a paused system also goes to Playing, so that they can age and disappear.
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  for (ParticleSystem* p : Family(withChildren)) {
    p->emitting_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) p->particles_.clear();
    // Particles already out live on; the system counts as playing until they are gone.
    p->state_ = p->particles_.empty() ? State::Stopped : State::Playing;
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* p : Family(withChildren)) p->particles_.clear();
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep) {
  for (ParticleSystem* p : Family(withChildren)) {
    if (restart) {
      p->particles_.clear();
      p->Restart();
    } else if (p->state_ == State::Stopped) {
      p->Restart();
    }
    p->state_ = State::Playing;
    float left = std::max(t, 0.0f);
    if (fixedTimeStep) {
      // A time of 0.05 runs as steps of 0.02, 0.02 and 0.01. The small tolerance keeps a rounding
      // remainder from adding one more step.
      while (left > 1e-6f) {
        float dt = std::min(left, kFixedStep);
        p->Step(dt);
        left -= dt;
      }
    } else if (left > 0) {
      p->Step(left);
    }
    // Ending in Paused holds the simulated moment still, since Advance only steps a playing
    // system; Play then carries on from it.
    p->state_ = (!p->emitting_ && p->particles_.empty()) ? State::Stopped : State::Paused;
  }
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  auto alive = [](const ParticleSystem* p) { return p->state_ == State::Playing || !p->particles_.empty(); };
  if (alive(this)) return true;
  if (!withChildren) return false;
  for (ParticleSystem* p : object().GetComponentsInChildren<ParticleSystem>(true))
    if (alive(p)) return true;
  return false;
}

void ParticleSystem::AdvanceFrame(const Clock& clock) {
  Advance((useUnscaledTime ? clock.unscaledDeltaTime() : clock.deltaTime()) * simulationSpeed);
}

void ParticleSystem::Advance(float dt) {
  if (state_ == State::Playing && dt > 0) Step(dt);
}

void ParticleSystem::Step(float dt) {
  // Move and age what is out.
  Vec3 gravity(0, -kGravity * gravityModifier, 0);
  // Local particles are stored in the object's space, so the world's down direction is turned into
  // that space to keep them falling straight down when the object is tilted.
  if (simulationSpace == ParticleSpace::Local) gravity = glm::inverse(transform().rotation()) * gravity;
  for (Particle& p : particles_) {
    p.remaining -= dt;
    // Velocity changes before position, and the order affects the result: from rest, with a
    // gravityModifier of 1 and a dt of 0.02, velocity becomes -0.1962 and the particle drops
    // 0.003924 in this same step.
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.remaining <= 0; });

  // Emission follows the ageing loop, so a new particle keeps its full lifetime and its starting
  // position until the next step.
  if (emitting_) {
    float run = dt;
    // The delay uses up the start of the step and the rest still emits: with 0.03 left and a dt of
    // 0.05, emission runs for 0.02.
    if (delayLeft_ > 0) {
      float d = std::min(delayLeft_, run);
      delayLeft_ -= d;
      run -= d;
    }
    // The lower limit keeps a looping system with zero duration from going round the loop below
    // without using up any time.
    const float length = std::max(duration, 0.05f);
    // Each pass runs to the end of the cycle or of the step, whichever is first. With a duration
    // of 1, time_ at 0.9 and 0.3 to run, the first pass covers 0.9 to 1 and a looping system then
    // covers 0 to 0.2.
    while (run > 0 && emitting_) {
      const bool reachesEnd = run >= length - time_;
      const float step = reachesEnd ? length - time_ : run;
      // The end is set to length itself, not to a sum, so rounding cannot make a burst placed
      // exactly at the end miss its window.
      const float from = time_, to = reachesEnd ? length : time_ + step;
      if (emission.enabled) {
        // Fractions carry over between steps and cycles: a rate of 10 with steps of 0.02 adds 0.2
        // each time and gives one particle every fifth step.
        rateCarry_ += std::max(emission.rateOverTime, 0.0f) * step;
        while (rateCarry_ >= 1 - 1e-4f) {  // steps that add up to a whole particle give it
          EmitOne();
          rateCarry_ -= 1;
        }
        FireBursts(from, to, freshCycle_);
      }
      freshCycle_ = false;
      run = reachesEnd ? run - step : 0;
      time_ = to;
      if (reachesEnd) {
        if (looping) {
          time_ = 0;
          // Marks the next window as the first of its cycle, which lets a burst at time 0 fire
          // again.
          freshCycle_ = true;
        } else {
          emitting_ = false;
        }
      }
    }
  }

  // Colour and size over the lifetime.
  for (Particle& p : particles_) {
    float t = p.lifetime > 0 ? math::Clamp01(p.age() / p.lifetime) : 1.0f;
    if (colorOverLifetime.enabled) {
      Color g = colorOverLifetime.color.Evaluate(t);
      p.color = {p.startColor.r * g.r, p.startColor.g * g.g, p.startColor.b * g.b, p.startColor.a * g.a};
    } else {
      p.color = p.startColor;
    }
    p.size = sizeOverLifetime.enabled && !sizeOverLifetime.size.empty() ? p.startSize * sizeOverLifetime.size.Evaluate(t)
                                                                        : p.startSize;
  }
  if (state_ == State::Playing && !emitting_ && particles_.empty()) state_ = State::Stopped;
}

// The window excludes its start and includes its end, so a burst on the border of two steps fires
// once: one at 0.5 belongs to the step that ends at 0.5. includeFrom admits the start for the
// first window of a cycle, without which a burst at time 0 would be missed.
void ParticleSystem::FireBursts(float from, float to, bool includeFrom) {
  for (const ParticleBurst& b : emission.bursts)
    for (int k = 0; k < std::max(b.cycles, 1); ++k) {
      // A time of 0.1 with 3 cycles and an interval of 0.2 fires at 0.1, 0.3 and 0.5. A cycle
      // count below one is treated as one.
      float at = b.time + float(k) * std::max(b.interval, 0.0f);
      if ((at > from || (includeFrom && at == from)) && at <= to) {
        int n = int(std::lround(b.count.Pick(random_)));
        for (int i = 0; i < n; ++i) EmitOne();
      }
    }
}

void ParticleSystem::EmitOne() {
  // At the limit the request is dropped before any random number is drawn.
  if (int(particles_.size()) >= maxParticles) return;
  Random& r = random_;
  // Particles go along the object's +z unless a shape below changes the direction; Box changes
  // only the position.
  Vec3 pos(0), dir(0, 0, 1);
  if (shape.enabled) {
    switch (shape.shapeType) {
      case ParticleShapeType::Cone: {
        float a = r.Range(0.0f, 2 * math::kPi);
        // The tangent grows without bound towards 90 degrees, so the angle stops at 89.
        float spread = std::tan(std::clamp(shape.angle, 0.0f, 89.0f) * math::kDeg2Rad);
        if (shape.radius > 0) {
          // The square root spreads points evenly over the disc; a plain random radius would crowd
          // them at the centre. The same d scales the tilt, so particles at the rim lean by the
          // full angle and those at the centre go straight.
          float d = std::sqrt(r.Value());
          pos = Vec3(std::cos(a), std::sin(a), 0) * (d * shape.radius);
          dir = glm::normalize(Vec3(std::cos(a) * d * spread, std::sin(a) * d * spread, 1));
        } else {
          float d = r.Value() * spread;
          dir = glm::normalize(Vec3(std::cos(a) * d, std::sin(a) * d, 1));
        }
        break;
      }
      case ParticleShapeType::Sphere:
      case ParticleShapeType::Hemisphere: {
        pos = r.InsideUnitSphere() * shape.radius;
        if (shape.shapeType == ParticleShapeType::Hemisphere) pos.z = std::abs(pos.z);
        float len = glm::length(pos);
        // The direction points outwards from the centre. A point almost at the centre has none to
        // normalise, so a random one is used.
        dir = len > 1e-6f ? pos / len : r.OnUnitSphere();
        break;
      }
      case ParticleShapeType::Box:
        pos = Vec3(r.Value() - 0.5f, r.Value() - 0.5f, r.Value() - 0.5f) * shape.boxSize;
        break;
    }
    if (shape.randomDirection) dir = r.OnUnitSphere();
  }
  Particle p;
  // The order of these random picks is part of the result: moving one changes what a given seed
  // produces.
  p.velocity = dir * startSpeed.Pick(r);
  p.position = pos;
  // World particles are converted once, at birth, and do not follow the object afterwards. The
  // velocity is only rotated, so the object's scale does not change the speed.
  if (simulationSpace == ParticleSpace::World) {
    p.position = transform().TransformPoint(pos);
    p.velocity = transform().rotation() * p.velocity;
  }
  // The minimum keeps the lifetime above zero, which Step divides by.
  p.lifetime = p.remaining = std::max(startLifetime.Pick(r), 1e-4f);
  p.startSize = p.size = std::max(startSize.Pick(r), 0.0f);
  p.startColor = p.color = startColor.Pick(r);
  p.rotation = startRotation.Pick(r);
  // Emit can add particles outside Step, so the values for age zero are applied here too;
  // otherwise such a particle could be drawn once with its plain start colour and size.
  if (colorOverLifetime.enabled) {
    Color g = colorOverLifetime.color.Evaluate(0);
    p.color = {p.startColor.r * g.r, p.startColor.g * g.g, p.startColor.b * g.b, p.startColor.a * g.a};
  }
  if (sizeOverLifetime.enabled && !sizeOverLifetime.size.empty()) p.size = p.startSize * sizeOverLifetime.size.Evaluate(0);
  particles_.push_back(p);
}

void ParticleSystem::Render(RenderContext& ctx) {
  if (particles_.empty()) return;
  const Material* mat = material.ptr.get();
  // Holds the default material alive until the draw call below, since mat is only a raw pointer.
  std::shared_ptr<Material> fallback;
  if (!mat) {
    auto* rs = engine().Find<RenderSystem>();
    fallback = rs ? rs->DefaultMaterial(BuiltinShader::Particle) : nullptr;
    mat = fallback.get();
  }
  if (!mat) return;
  const Mat4& view = ctx.view();
  // GLM indexes by column first, so these read the first two rows of the view matrix, which are
  // the camera's right and up axes in world space.
  const Vec3 right(view[0][0], view[1][0], view[2][0]);
  const Vec3 up(view[0][1], view[1][1], view[2][1]);
  const bool local = simulationSpace == ParticleSpace::Local;
  const Mat4& toWorld = transform().localToWorld();

  // Indices are sorted instead of the particles, which leaves the simulation order untouched.
  // Distance sorting puts the farthest first, so nearer quads blend over them.
  std::vector<uint32_t> order(particles_.size());
  std::iota(order.begin(), order.end(), 0u);
  std::vector<Vec3> centres(particles_.size());
  for (size_t i = 0; i < particles_.size(); ++i)
    centres[i] = local ? Vec3(toWorld * Vec4(particles_[i].position, 1)) : particles_[i].position;
  if (sortMode == ParticleSortMode::Distance) {
    const Vec3 eye = ctx.cameraPosition();
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return glm::length(centres[a] - eye) > glm::length(centres[b] - eye);
    });
  }
  Mesh& mesh = ctx.TemporaryMesh();
  mesh.positions.reserve(particles_.size() * 4);
  mesh.colors.reserve(particles_.size() * 4);
  mesh.uvs.reserve(particles_.size() * 4);
  mesh.indices.reserve(particles_.size() * 6);
  for (uint32_t i : order) {
    const Particle& p = particles_[i];
    float h = p.size * 0.5f;
    float a = p.rotation * math::kDeg2Rad, c = std::cos(a), s = std::sin(a);
    // Both half axes turn together within the camera plane: at 90 degrees rx points along up and
    // ry along minus right.
    Vec3 rx = (right * c + up * s) * h, ry = (up * c - right * s) * h;
    uint32_t base = uint32_t(mesh.positions.size());
    const Vec3& o = centres[i];
    // The four corners go round the quad, and the two triangles share the diagonal from the first
    // to the third.
    mesh.positions.insert(mesh.positions.end(), {o - rx - ry, o + rx - ry, o + rx + ry, o - rx + ry});
    mesh.colors.insert(mesh.colors.end(), {p.color, p.color, p.color, p.color});
    mesh.uvs.insert(mesh.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  mesh.MarkChanged();
  DrawSettings settings;
  settings.sortingOrder = sortingOrder;
  settings.castShadows = false;
  // The corners are already in world space, so the model matrix is the identity; the object's
  // transform would otherwise apply twice to local particles.
  ctx.DrawMesh(mesh, *mat, Mat4(1.0f), settings);
}

bool ParticleSystem::GetWorldBounds(Bounds& out) const {
  if (particles_.empty()) return false;
  const bool local = simulationSpace == ParticleSpace::Local;
  const Mat4& toWorld = transform().localToWorld();
  float maxSize = 0;
  bool first = true;
  for (const Particle& p : particles_) {
    Vec3 c = local ? Vec3(toWorld * Vec4(p.position, 1)) : p.position;
    // The box starts at the first centre, so the world origin is not drawn into it.
    if (first) out = {c, Vec3(0)}, first = false;
    else out.Encapsulate(c);
    maxSize = std::max(maxSize, p.size);
  }
  // The box so far holds only centres. A turned quad reaches about 0.71 of its size from its
  // centre, so growing each side by the largest full size covers it at any rotation.
  out.extents += Vec3(maxSize);
  return true;
}

}  // namespace engine
