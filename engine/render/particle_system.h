#pragma once
// Particle systems: particles born from a shape at a rate and in bursts, moved by their speed
// and gravity, coloured and sized over their lifetime, drawn as camera-facing quads. The
// simulation lives in the component and runs the same headless; the renderer advances every
// playing system once a frame (game time, or real time with useUnscaledTime).

#include <array>
#include <string_view>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/random.h"
#include "engine/render/gradient.h"
#include "engine/render/material.h"
#include "engine/render/renderable.h"

namespace engine {

enum class ParticleShapeType { Cone, Sphere, Hemisphere, Box };
enum class ParticleSpace { Local, World };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleSortMode { None, Distance };

// Enum names as content writes them (see engine/content/field_traits.h).
template <typename E>
struct EnumNames;
template <>
struct EnumNames<ParticleShapeType> {
  static constexpr std::array<std::string_view, 4> kNames{"Cone", "Sphere", "Hemisphere", "Box"};
};
template <>
struct EnumNames<ParticleSpace> {
  static constexpr std::array<std::string_view, 2> kNames{"Local", "World"};
};
template <>
struct EnumNames<ParticleStopBehavior> {
  static constexpr std::array<std::string_view, 2> kNames{"StopEmitting", "StopEmittingAndClear"};
};
template <>
struct EnumNames<ParticleSortMode> {
  static constexpr std::array<std::string_view, 2> kNames{"None", "Distance"};
};

struct ParticleBurst {
  float time = 0;          // seconds into the cycle
  RandomRange count{10};
  int cycles = 1;
  float interval = 0.01f;  // between cycles
  static void Reflect(StructFields<ParticleBurst>& f);
};

struct ParticleEmission {
  bool enabled = true;
  float rateOverTime = 10;  // particles per second
  std::vector<ParticleBurst> bursts;
  static void Reflect(StructFields<ParticleEmission>& f);
};

// Cone: from a disc of `radius` on the local xy plane, directions spread by `angle` around +z.
// Sphere / Hemisphere (+z half): from inside the ball, outwards. Box: inside boxSize, along +z.
struct ParticleShape {
  bool enabled = true;
  ParticleShapeType shapeType = ParticleShapeType::Cone;
  float angle = 25;
  float radius = 1;
  Vec3 boxSize{1, 1, 1};
  bool randomDirection = false;
  static void Reflect(StructFields<ParticleShape>& f);
};

struct ParticleColorOverLifetime {
  bool enabled = false;
  Gradient color;  // multiplies the start colour, over 0 (birth) .. 1 (death)
  static void Reflect(StructFields<ParticleColorOverLifetime>& f);
};

struct ParticleSizeOverLifetime {
  bool enabled = false;
  Curve size;  // multiplies the start size, over 0..1 of the lifetime
  static void Reflect(StructFields<ParticleSizeOverLifetime>& f);
};

class ParticleSystem : public Component, public Renderable {
  LOCKUP_COMPONENT(ParticleSystem)
 public:
  // Main.
  float duration = 5;
  bool looping = true;
  bool prewarm = false;
  float startDelay = 0;
  RandomRange startLifetime{5};
  RandomRange startSpeed{5};
  RandomRange startSize{1};
  RandomRange startRotation{0};  // degrees, in the view plane
  RandomColor startColor;
  float gravityModifier = 0;     // times 9.81 down
  ParticleSpace simulationSpace = ParticleSpace::Local;
  float simulationSpeed = 1;
  bool playOnAwake = true;
  bool useUnscaledTime = false;
  int maxParticles = 1000;
  bool autoRandomSeed = true;
  int randomSeed = 0;
  // Modules.
  ParticleEmission emission;
  ParticleShape shape;
  ParticleColorOverLifetime colorOverLifetime;
  ParticleSizeOverLifetime sizeOverLifetime;
  // Drawing.
  Asset<Material> material;  // none: the built-in particle material
  int sortingOrder = 0;
  ParticleSortMode sortMode = ParticleSortMode::None;

  struct Particle {
    Vec3 position;  // in simulation space
    Vec3 velocity;
    float lifetime = 1, remaining = 1;
    float startSize = 1, size = 1;
    Color startColor, color;
    float rotation = 0;  // degrees
    float age() const { return lifetime - remaining; }
  };

  // Starts (from the beginning when stopped) or resumes; emitting again if it was stopping.
  void Play(bool withChildren = true);
  void Pause(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  // Removes every particle; the play state is kept.
  void Clear(bool withChildren = true);
  // Fast-forwards t seconds (from the start when restart), then pauses.
  void Simulate(float t, bool withChildren = true, bool restart = true, bool fixedTimeStep = true);
  // Stop() for messages and button bindings (children too, particles out live on).
  void StopFromMessage() { Stop(); }
  // Adds count particles now.
  void Emit(int count);

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return state_ == State::Stopped; }
  bool isEmitting() const { return state_ == State::Playing && emitting_; }
  // Playing, or particles remain (in this system or, withChildren, under it).
  bool IsAlive(bool withChildren = true) const;
  int particleCount() const { return int(particles_.size()); }
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }

  // One step of dt seconds (the renderer calls it every frame for playing or stopping systems).
  void Advance(float dt);

  void Render(RenderContext& ctx) override;
  void AdvanceFrame(const Clock& clock) override;
  bool GetWorldBounds(Bounds& out) const override;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  enum class State { Stopped, Playing, Paused };
  std::vector<ParticleSystem*> Family(bool withChildren);
  void Restart();
  void Step(float dt);
  void EmitOne();
  void FireBursts(float from, float to, bool includeFrom);

  std::vector<Particle> particles_;
  State state_ = State::Stopped;
  bool emitting_ = false;
  float time_ = 0;       // into the current cycle
  float delayLeft_ = 0;
  float rateCarry_ = 0;
  bool freshCycle_ = true;  // bursts at time 0 still due
  Random random_{1};
  bool seeded_ = false;
};

}  // namespace engine
