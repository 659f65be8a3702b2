#pragma once
// Test helpers: an engine with content and animation installed, and a small rig
// (Rig → Hips → Arm, Hips → Other) with clips that pose it in ways that are easy to read back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/module.h"
#include "engine/content/tests/fixtures.h"
#include "engine/core/setup.h"

namespace engine::testing {

struct AnimEngine {
  explicit AnimEngine(std::vector<std::filesystem::path> roots) : engine(5) {
    InstallContent(engine, std::move(roots));
    InstallAnimation(engine, EngineSetup{});
  }
  Resources& resources() { return engine.Get<Resources>(); }
  Scene& scene() { return engine.scene(); }
  Engine engine;
};

// A constant pose: Hips at (x, 0, 0), Arm turned z degrees about the forward axis.
inline std::string PoseClip(float x, float z) {
  return R"({"length": 1, "loop": true, "bones": {
    "Hips": {"position": [[0, )" + std::to_string(x) + R"(, 0, 0]]},
    "Hips/Arm": {"rotation": [[0, 0, 0, )" + std::to_string(z) + R"(]]}}})";
}

inline void WriteRigContent(const TempDir& dir) {
  dir.Write("Rig.template.json", R"({"name": "Rig",
    "components": [{"type": "Animator", "controller": "Ctl"}],
    "children": [{"name": "Hips", "children": [{"name": "Arm"}, {"name": "Other", "position": [0, 5, 0]}]}]})");
  dir.Write("Clips/A.anim.json", PoseClip(0, 0));
  dir.Write("Clips/B.anim.json", PoseClip(2, 90));
  dir.Write("Clips/C.anim.json", PoseClip(10, 0));
  // Hips.x = 10 × the clip time: reads back where in the clip the state is.
  dir.Write("Clips/Ramp.anim.json", R"({"length": 1, "loop": true, "interpolation": "linear",
    "bones": {"Hips": {"position": [[0, 0, 0, 0], [1, 10, 0, 0]]}}})");
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteRigContent(dir); }

  // A fresh engine with the controller text as "Ctl" and one rig instance.
  Animator& Make(const std::string& controllerJson) {
    dir.Write("Ctl.controller.json", controllerJson);
    ae.reset();
    ae = std::make_unique<AnimEngine>(std::vector<std::filesystem::path>{dir.path()});
    auto tpl = ae->resources().Load<Template>("Rig");
    rig = Instantiate(ae->scene(), *tpl);
    return *rig->GetComponent<Animator>();
  }
  void Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) ae->engine.Frame(dt);
  }
  Transform& Hips() { return rig->FindChild("Hips")->transform(); }
  Transform& Arm() { return rig->FindChild("Hips/Arm")->transform(); }
  float HipsX() { return Hips().localPosition().x; }
  // The Arm's turn about the forward axis, in degrees (-180, 180].
  float ArmZ() {
    float z = math::ToEuler(Arm().localRotation()).z;
    return z > 180 ? z - 360 : z;
  }

  TempDir dir;
  std::unique_ptr<AnimEngine> ae;
  SceneObject* rig = nullptr;
};

}  // namespace engine::testing
