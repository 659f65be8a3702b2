/*
 * Plugs physics into the engine: it adds the world, registers the body and collider components
 * with their editable fields, and teaches the resource system to load physic materials. The
 * Reflect functions name the fields of the two plain structs that components hold by value.
 * InstallPhysics is the entry point, and it expects TypeRegistry and Resources to be in the engine
 * already, since it fetches both and adds only the world.
 */
#include "engine/physics/module.h"

#include <nlohmann/json.hpp>

#include "engine/content/field_traits.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/content/resources.h"
#include "engine/core/setup.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

template <>
struct engine::EnumNames<engine::PhysicMaterialCombine> {
  // Same order as the enumerators, with Multiply before Maximum; a new mode needs its name at the
  // matching place.
  static constexpr std::array<std::string_view, 4> kNames{"Average", "Minimum", "Multiply", "Maximum"};
};

namespace engine {

// These names are the keys used both for a collider's inline material and in a material file, so
// renaming one affects existing data.
void PhysicMaterial::Reflect(StructFields<PhysicMaterial>& f) {
  f("friction", &PhysicMaterial::friction);
  f("bounciness", &PhysicMaterial::bounciness);
  f("frictionCombine", &PhysicMaterial::frictionCombine);
  f("bounceCombine", &PhysicMaterial::bounceCombine);
}

void RigidbodyConstraints::Reflect(StructFields<RigidbodyConstraints>& f) {
  f("freezePositionX", &RigidbodyConstraints::freezePositionX);
  f("freezePositionY", &RigidbodyConstraints::freezePositionY);
  f("freezePositionZ", &RigidbodyConstraints::freezePositionZ);
  f("freezeRotationX", &RigidbodyConstraints::freezeRotationX);
  f("freezeRotationY", &RigidbodyConstraints::freezeRotationY);
  f("freezeRotationZ", &RigidbodyConstraints::freezeRotationZ);
}

namespace {

// Collects field errors without a file name (the resource loader adds it).
class MaterialContext : public LoadContext {
 public:
  explicit MaterialContext(Resources& r) : LoadContext(r, "") {}
  // A material file belongs to no scene, so there is no object a path could lead to.
  SceneObject* ResolvePath(const std::string&) override { return nullptr; }
};

// Returns the material, or null with the reason in error. Unreadable text, bad JSON and a
// non-object stop at once, while field and range errors are gathered so that one load reports them
// all.
std::shared_ptr<PhysicMaterial> LoadPhysicMaterial(const fs::path& file, Resources& resources, std::string& error) {
  std::string text;
  if (!ReadFile(file, text, error)) return nullptr;
  json data;
  try {
    data = json::parse(text);
  } catch (const json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return nullptr;
  }
  // An array or a bare number is valid JSON too, but has no named fields to read.
  if (!data.is_object()) {
    error = "a physic material must be one JSON object";
    return nullptr;
  }
  auto material = std::make_shared<PhysicMaterial>();
  MaterialContext ctx(resources);
  FieldTraits<PhysicMaterial>::Load(*material, data, ctx);
  // Both ends of the bounciness range are allowed, and friction has no upper limit here.
  if (material->friction < 0) ctx.Error("friction must not be negative");
  if (material->bounciness < 0 || material->bounciness > 1) ctx.Error("bounciness must be within 0..1");
  for (const std::string& e : ctx.errors()) {
    std::string_view line = e;
    // With an empty file name a message can start with a bare ": ", which is cut off. Two bad
    // values then read "friction must not be negative; bounciness must be within 0..1".
    if (line.starts_with(": ")) line.remove_prefix(2);
    error += (error.empty() ? "" : "; ") + std::string(line);
  }
  // Any text in error counts as failure, so it has to be empty when the load begins.
  return error.empty() ? material : nullptr;
}

}  // namespace

void InstallPhysics(Engine& engine, const EngineSetup&) {
  engine.Add<PhysicsWorld>(engine);

  TypeRegistry& registry = engine.Get<TypeRegistry>();
  // A body moves by what collides with it: without a collider it falls through everything.
  registry.Register<Rigidbody>()
      .Needs<Collider>(true)
      .Field("mass", &Rigidbody::mass)
      .Positive()
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("continuousCollision", &Rigidbody::continuousCollision)
      .Field("constraints", &Rigidbody::constraints)
      .Method("Sleep", &Rigidbody::Sleep)
      .Method("WakeUp", &Rigidbody::WakeUp);
  // The fields shared by all shapes are registered once here, ahead of the four shapes that take
  // them over through Inherits.
  registry.Register<Collider>()
      .Field("isTrigger", &Collider::isTrigger)
      .Field("material", &Collider::material)
      .Field("sharedMaterial", &Collider::sharedMaterial);
  registry.Register<BoxCollider>()
      .Inherits<Collider>(registry)
      .Field("center", &BoxCollider::center)
      .Field("size", &BoxCollider::size);
  registry.Register<SphereCollider>()
      .Inherits<Collider>(registry)
      .Field("center", &SphereCollider::center)
      .Field("radius", &SphereCollider::radius)
      .Positive();
  registry.Register<CapsuleCollider>()
      .Inherits<Collider>(registry)
      .Field("center", &CapsuleCollider::center)
      .Field("radius", &CapsuleCollider::radius)
      .Positive()
      .Field("height", &CapsuleCollider::height)
      .Range(0, kWorldLimit)
      .Field("direction", &CapsuleCollider::direction);
  registry.Register<MeshCollider>()
      .Inherits<Collider>(registry)
      .Field("vertices", &MeshCollider::vertices)
      .Field("indices", &MeshCollider::indices);

  // The loader is chosen by the whole double suffix, so a plain .json file is not taken for a
  // material.
  engine.Get<Resources>().RegisterLoader<PhysicMaterial>({".physicmaterial.json"}, LoadPhysicMaterial);
}

}  // namespace engine
