#pragma once
// Animator controllers: parameters, layers of states with motions (a clip or a 1D blend of
// clips), and transitions with conditions, exit times and cross-fades. Loaded from
// .controller.json files (format in engine/anim/README.md).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.h"

namespace engine {

class Resources;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
  int parameterIndex = -1;  // -1: not declared (reported in problems)
};

struct AnimatorTransition {
  std::string destination;
  int destinationIndex = -1;  // -1: no such state (reported in problems)
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;     // normalized time of the source state
  float duration = 0.1f;  // cross-fade, in seconds
  float offset = 0;       // normalized start time of the destination
  bool canTransitionToSelf = true;  // any-state transitions only
};

// A motion: nothing, one clip, or a 1D blend of clips over a float parameter.
struct AnimatorMotion {
  struct Child {
    float threshold = 0;
    int clip = -1;  // index into AnimatorController::clips
  };
  static constexpr size_t kMaxChildren = 32;
  int clip = -1;                // single clip (when children is empty)
  std::string blendParameter;   // blend tree
  int blendParameterIndex = -1;
  std::vector<Child> children;  // sorted by threshold
  bool isBlendTree() const { return !children.empty(); }
};

struct AnimatorState {
  std::string name;
  std::string tag;
  AnimatorMotion motion;
  float speed = 1;
  std::string speedParameter;  // optional float multiplier
  int speedParameterIndex = -1;
  std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayer {
  std::string name;
  float weight = 1;
  std::vector<std::string> mask;  // bone paths whose subtrees the layer may animate; empty: all
  std::vector<AnimatorState> states;
  int defaultState = 0;
  std::vector<AnimatorTransition> anyStateTransitions;  // checked before the current state's
  int FindState(std::string_view name) const;
};

struct AnimatorController {
  static constexpr std::string_view kAssetName = "AnimatorController";
  std::string file;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;
  // Every clip the controller plays, once each; null for clips that could not be loaded.
  std::vector<std::string> clipPaths;
  std::vector<std::shared_ptr<AnimationClip>> clips;
  // Content faults that do not stop it from running: missing clips, unknown states and
  // parameters, conditions that don't fit their parameter. The validator reports them.
  std::vector<std::string> problems;

  int FindParameter(std::string_view name) const;
};

// Parses a controller and loads its clips through `resources`. Null with a reason when the file
// is malformed; content faults go to `problems` instead.
std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text, Resources& resources,
                                                            std::string& error);

}  // namespace engine
