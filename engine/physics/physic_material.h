#pragma once
// Surface properties of a collider: friction and bounciness, and how two surfaces that touch
// combine them. Inline on a collider ("material": {...}) or shared as a resource file
// (Physics/Ice.physicmaterial.json holding the same fields).

#include <string_view>

#include "engine/content/asset.h"

namespace engine {

// When two colliders disagree, the later one in this list wins.
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

struct PhysicMaterial {
  static constexpr std::string_view kAssetName = "PhysicMaterial";
  float friction = 0.6f;   // 0 slides freely
  float bounciness = 0;    // 0..1, 1 keeps all the speed
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
  bool operator==(const PhysicMaterial&) const = default;
  static void Reflect(StructFields<PhysicMaterial>& f);
};

// The value two touching surfaces use.
float CombineMaterial(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);

}  // namespace engine
