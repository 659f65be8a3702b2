/*
 * Drives the animators from the engine's Animation phase and connects animation to reflection,
 * asset loading and validation. Installing adds the subsystem, whose constructor subscribes the
 * per-frame pass, then registers Animator's fields and methods and a loader for both clips and
 * controllers. The flag listed_ on an Animator mirrors its place in the system's list: adding sets
 * it, and the sweep after a pass clears it. The type registry and resources are fetched as
 * required parts of the engine, while the validator may be absent.
 */
#include "engine/anim/module.h"

#include "engine/anim/animator.h"
#include "engine/anim/system.h"
#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/content/validator.h"
#include "engine/core/log.h"

namespace engine {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {
  subscription_ = engine.scheduler().On(Phase::Animation, [this] { Run(); });
}

// The flag makes a repeated call harmless: an animator disabled and enabled again before the next
// sweep is still listed, and a second entry would evaluate it twice per frame.
void AnimationSystem::Add(Animator& animator) {
  if (animator.listed_) return;
  animator.listed_ = true;
  animators_.emplace_back(&animator);
}

void AnimationSystem::Run() {
  const float scaled = engine_.clock().deltaTime(), unscaled = engine_.clock().unscaledDeltaTime();
  // Animators enabled by an event handler during the pass wait for the next frame.
  bool gaps = false;
  // Indexing rather than iterators, because a handler run by Evaluate may call Add, and growing
  // the vector can move its storage.
  for (size_t i = 0, n = animators_.size(); i < n; ++i) {
    Animator* a = animators_[i].get();
    if (!a || !a->isActiveAndEnabled()) {
      gaps = true;
      continue;
    }
    a->Evaluate(a->unscaledTime ? unscaled : scaled);
  }
  if (!gaps) return;
  std::erase_if(animators_, [](const Ref<Animator>& r) {
    Animator* a = r.get();
    if (a && a->isActiveAndEnabled()) return false;
    // Without this reset, Add would return early when the animator is enabled again, and it would
    // stay out of the pass.
    if (a) a->listed_ = false;
    return true;
  });
}

namespace {

// Removes the whole double extension: "Walk.anim.json" gives "Walk", where the path's own stem()
// would leave "Walk.anim".
std::string Stem(const fs::path& file, std::string_view ext) {
  std::string name = file.filename().string();
  return name.ends_with(ext) ? name.substr(0, name.size() - ext.size()) : name;
}

// Shared by the loader and the validator rule. The parser sees only text, so the file path is
// filled in here.
std::shared_ptr<AnimatorController> LoadController(const fs::path& file, Resources& resources, std::string& error) {
  std::string text;
  if (!ReadFile(file, text, error)) return nullptr;
  auto controller = ParseAnimatorController(text, resources, error);
  if (controller) controller->file = file.string();
  return controller;
}

}  // namespace

void InstallAnimation(Engine& engine, const EngineSetup&) {
  engine.Add<AnimationSystem>(engine);

  engine.Get<TypeRegistry>()
      .Register<Animator>()
      .Field("controller", &Animator::controller)
      .Field("speed", &Animator::speed)
      .Field("unscaledTime", &Animator::unscaledTime)
      .Method("SetTrigger", &Animator::SetTrigger)
      .Method("ResetTrigger", &Animator::ResetTrigger)
      .Method("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play))
      .Method("Rebind", &Animator::Rebind);

  Resources& resources = engine.Get<Resources>();
  resources.RegisterLoader<AnimationClip>(
      {".anim.json"}, [](const fs::path& file, Resources&, std::string& error) -> std::shared_ptr<AnimationClip> {
        std::string text;
        if (!ReadFile(file, text, error)) return nullptr;
        auto clip = ParseAnimationClip(text, error);
        if (clip) clip->name = Stem(file, ".anim.json");
        return clip;
      });
  resources.RegisterLoader<AnimatorController>(
      {".controller.json"}, [](const fs::path& file, Resources& r, std::string& error) {
        auto controller = LoadController(file, r, error);
        // It still runs; the validator lists these as errors.
        if (controller)
          for (const std::string& p : controller->problems) log::Warn("Controller ", file.string(), ": ", p);
        return controller;
      });

  if (auto* validator = engine.Find<Validator>())
    validator->AddRule("animation", [](Engine& e, std::vector<std::string>& errors) {
      Resources& r = e.Get<Resources>();
      for (const Resources::Entry& entry : r.List()) {
        if (entry.kind != AnimatorController::kAssetName) continue;
        std::string error;
        // A malformed file is already reported with the loader's error.
        auto controller = LoadController(entry.file, r, error);
        if (!controller) continue;
        for (const std::string& p : controller->problems) errors.push_back(entry.file.string() + ": " + p);
      }
    });
}

}  // namespace engine
