/*
 * Builds an AnimatorController from JSON text in two passes. The first reads parameters, layers,
 * states, motions and transitions, keeping references between them as names; the second, Resolve,
 * turns those names into indices once everything is declared. Faults come in two grades: malformed
 * input throws ControllerError and yields a null controller, while a bad reference is added to the
 * controller's `problems` and the controller is still returned. Clips are loaded during the first
 * pass, with one index for each distinct path.
 */
#include "engine/anim/controller.h"

#include <algorithm>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/content/resources.h"
#include "engine/content/json_text.h"

namespace engine {

using json = nlohmann::json;

// Returns the first match or -1. With duplicate names the later states cannot be reached by name,
// and Resolve uses this to detect them.
int AnimatorLayer::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return int(i);
  return -1;
}

// Returns the first match or -1, so of two parameters with one name the earlier declaration is the
// one used.
int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return int(i);
  return -1;
}

namespace {

// Carries the message up to ParseAnimatorController, which is where it is caught.
struct ControllerError {
  std::string message;
};

[[noreturn]] void Fail(std::string message) { throw ControllerError{std::move(message)}; }

// This and the next helpers check the JSON type before reading, so the error names the place in
// the file and shows what was found there.
float Number(const json& j, const std::string& where) {
  if (!j.is_number()) Fail(where + ": expected a number, got " + j.dump());
  return j.get<float>();
}
bool Bool(const json& j, const std::string& where) {
  if (!j.is_boolean()) Fail(where + ": expected true or false, got " + j.dump());
  return j.get<bool>();
}
std::string Text(const json& j, const std::string& where) {
  if (!j.is_string()) Fail(where + ": expected text, got " + j.dump());
  return j.get<std::string>();
}
void Object(const json& j, const std::string& where) {
  if (!j.is_object()) Fail(where + ": expected an object, got " + j.dump());
}
void List(const json& j, const std::string& where) {
  if (!j.is_array()) Fail(where + ": expected a list, got " + j.dump());
}
// Unknown fields are refused and not skipped, so a misspelt optional field is an error instead of
// a silent default.
[[noreturn]] void Unknown(const std::string& where, const std::string& key) {
  Fail(where + ": unknown field \"" + key + "\"");
}

// Meant for one parse: it fills the controller it is given and keeps references to it and to the
// resources, so both must outlive it.
class Parser {
 public:
  Parser(AnimatorController& c, Resources& r) : c_(c), resources_(r) {}

  void Parse(const json& root) {
    Object(root, "the controller");
    // Kept until the loop ends, so the parameters are read first and a missing field can be
    // reported.
    const json* layers = nullptr;
    for (auto it = root.begin(); it != root.end(); ++it) {
      if (it.key() == "parameters") ParseParameters(*it);
      else if (it.key() == "layers") layers = &*it;
      else Unknown("the controller", it.key());
    }
    if (!layers) Fail("the controller needs \"layers\"");
    List(*layers, "layers");
    if (layers->empty()) Fail("layers: at least the base layer is needed");
    for (size_t i = 0; i < layers->size(); ++i) ParseLayer((*layers)[i], "layers[" + std::to_string(i) + "]");
    // Has to come last: a transition may name a state that stands further down in its layer.
    Resolve();
  }

 private:
  void ParseParameters(const json& j) {
    List(j, "parameters");
    for (size_t i = 0; i < j.size(); ++i) {
      std::string where = "parameters[" + std::to_string(i) + "]";
      const json& p = j[i];
      Object(p, where);
      AnimatorParameter param;
      // How the default is read depends on the type, which may come after it among the fields, so
      // it is held until both are known.
      const json* def = nullptr;
      bool typed = false;
      for (auto it = p.begin(); it != p.end(); ++it) {
        if (it.key() == "name") param.name = Text(*it, where + ".name");
        else if (it.key() == "default") def = &*it;
        else if (it.key() == "type") {
          std::string t = Text(*it, where + ".type");
          if (t == "Float") param.type = AnimatorParameterType::Float;
          else if (t == "Int") param.type = AnimatorParameterType::Int;
          else if (t == "Bool") param.type = AnimatorParameterType::Bool;
          else if (t == "Trigger") param.type = AnimatorParameterType::Trigger;
          else Fail(where + ": type must be Float, Int, Bool or Trigger, got \"" + t + "\"");
          typed = true;
        } else Unknown(where, it.key());
      }
      if (param.name.empty() || !typed) Fail(where + ": a parameter needs a \"name\" and a \"type\"");
      if (def) {
        switch (param.type) {
          case AnimatorParameterType::Float: param.defaultFloat = Number(*def, where + ".default"); break;
          case AnimatorParameterType::Int:
            // Strict: 1.0 is a floating-point number in JSON and is refused for an Int.
            if (!def->is_number_integer()) Fail(where + ".default: expected an integer");
            param.defaultInt = def->get<int>();
            break;
          case AnimatorParameterType::Bool: param.defaultBool = Bool(*def, where + ".default"); break;
          case AnimatorParameterType::Trigger: Fail(where + ": a trigger has no default");
        }
      }
      // Tested before the parameter is added, or it would find itself. The duplicate is still
      // stored, but lookups by name go on finding the first one.
      if (c_.FindParameter(param.name) >= 0) c_.problems.push_back("parameter \"" + param.name + "\" is declared twice");
      c_.parameters.push_back(std::move(param));
    }
  }

  // Reads one layer in full before adding it to the controller, so c_.layers.size() is this
  // layer's own index while it is being parsed.
  void ParseLayer(const json& j, const std::string& where) {
    Object(j, where);
    AnimatorLayer layer;
    // Kept as a name, since it can only be looked up after the states have been read.
    std::string defaultState;
    const json* states = nullptr;
    const json* any = nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k == "name") layer.name = Text(*it, where + ".name");
      else if (k == "weight") layer.weight = std::clamp(Number(*it, where + ".weight"), 0.0f, 1.0f);
      else if (k == "defaultState") defaultState = Text(*it, where + ".defaultState");
      else if (k == "states") states = &*it;
      else if (k == "anyState") any = &*it;
      else if (k == "mask") {
        List(*it, where + ".mask");
        for (const json& m : *it) layer.mask.push_back(Text(m, where + ".mask"));
      } else Unknown(where, k);
    }
    // An unnamed first layer is "Base Layer"; an unnamed second one is "Layer 1", because the
    // number is the layer's index.
    if (layer.name.empty()) layer.name = c_.layers.empty() ? "Base Layer" : "Layer " + std::to_string(c_.layers.size());
    std::string at = "layer \"" + layer.name + "\"";
    // Guarantees at least one state, which makes index 0 a valid fallback for the default state
    // below.
    if (!states || !states->is_array() || states->empty()) Fail(at + ": needs a list of \"states\"");
    for (size_t i = 0; i < states->size(); ++i)
      layer.states.push_back(ParseState((*states)[i], at + ": states[" + std::to_string(i) + "]"));
    if (any) {
      List(*any, at + ".anyState");
      for (size_t i = 0; i < any->size(); ++i)
        layer.anyStateTransitions.push_back(ParseTransition((*any)[i], at + ": anyState[" + std::to_string(i) + "]"));
    }
    if (!defaultState.empty()) {
      layer.defaultState = layer.FindState(defaultState);
      if (layer.defaultState < 0) {
        c_.problems.push_back(at + ": default state \"" + defaultState + "\" does not exist");
        // Falls back to the first state so that the layer can still run; the fault is only
        // recorded.
        layer.defaultState = 0;
      }
    }
    c_.layers.push_back(std::move(layer));
  }

  // Only the name is required. Other fields that are left out keep the initial values of
  // AnimatorState.
  AnimatorState ParseState(const json& j, const std::string& where) {
    Object(j, where);
    AnimatorState s;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k == "name") s.name = Text(*it, where + ".name");
      else if (k == "tag") s.tag = Text(*it, where + ".tag");
      else if (k == "speed") s.speed = Number(*it, where + ".speed");
      else if (k == "speedParameter") s.speedParameter = Text(*it, where + ".speedParameter");
      else if (k == "motion") s.motion = ParseMotion(*it, where + ".motion");
      else if (k == "transitions") {
        List(*it, where + ".transitions");
        for (size_t i = 0; i < it->size(); ++i)
          s.transitions.push_back(ParseTransition((*it)[i], where + ".transitions[" + std::to_string(i) + "]"));
      } else Unknown(where, k);
    }
    if (s.name.empty()) Fail(where + ": a state needs a \"name\"");
    return s;
  }

  // Takes three forms: null gives a motion without a clip, a string gives a single clip, and an
  // object gives a blend of several clips.
  AnimatorMotion ParseMotion(const json& j, const std::string& where) {
    AnimatorMotion m;
    if (j.is_null()) return m;
    if (j.is_string()) {
      m.clip = ClipIndex(j.get<std::string>());
      return m;
    }
    // A 1D blend tree: {"parameter": "Speed", "children": [{"threshold": 0, "clip": "…"}, …]}
    Object(j, where);
    const json* children = nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "parameter") m.blendParameter = Text(*it, where + ".parameter");
      else if (it.key() == "children") children = &*it;
      else Unknown(where, it.key());
    }
    // An empty list of children is refused, so a blend that gets through has at least one clip to
    // play.
    if (m.blendParameter.empty() || !children || !children->is_array() || children->empty())
      Fail(where + ": a motion is a clip path or a blend {\"parameter\": …, \"children\": [ … ]}");
    if (children->size() > AnimatorMotion::kMaxChildren)
      Fail(where + ": a blend has at most " + std::to_string(AnimatorMotion::kMaxChildren) + " children");
    for (size_t i = 0; i < children->size(); ++i) {
      std::string w = where + ".children[" + std::to_string(i) + "]";
      const json& c = (*children)[i];
      Object(c, w);
      AnimatorMotion::Child child;
      // Tracked by flags because a threshold of 0 and a clip index of 0 are both valid.
      bool hasThreshold = false, hasClip = false;
      for (auto it = c.begin(); it != c.end(); ++it) {
        if (it.key() == "threshold") {
          child.threshold = Number(*it, w + ".threshold");
          hasThreshold = true;
        } else if (it.key() == "clip") {
          // Stores an index into the controller's clips. Children that name the same path share
          // that index.
          child.clip = ClipIndex(Text(*it, w + ".clip"));
          hasClip = true;
        } else Unknown(w, it.key());
      }
      if (!hasThreshold || !hasClip) Fail(w + ": a blend child needs a \"threshold\" and a \"clip\"");
      m.children.push_back(child);
    }
    // Puts the thresholds in ascending order whatever the file's order; children with equal
    // thresholds stay in file order.
    std::stable_sort(m.children.begin(), m.children.end(),
                     [](const auto& a, const auto& b) { return a.threshold < b.threshold; });
    return m;
  }

  // Used for the transitions of a state and for those from any state. The destination stays a name
  // here; ResolveTransition looks up its index.
  AnimatorTransition ParseTransition(const json& j, const std::string& where) {
    Object(j, where);
    AnimatorTransition t;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k == "to") t.destination = Text(*it, where + ".to");
      else if (k == "hasExitTime") t.hasExitTime = Bool(*it, where + ".hasExitTime");
      else if (k == "exitTime") t.exitTime = Number(*it, where + ".exitTime");
      else if (k == "duration") t.duration = Number(*it, where + ".duration");
      else if (k == "offset") t.offset = Number(*it, where + ".offset");
      else if (k == "canTransitionToSelf") t.canTransitionToSelf = Bool(*it, where + ".canTransitionToSelf");
      else if (k == "conditions") {
        List(*it, where + ".conditions");
        for (size_t i = 0; i < it->size(); ++i)
          t.conditions.push_back(ParseCondition((*it)[i], where + ".conditions[" + std::to_string(i) + "]"));
      } else Unknown(where, k);
    }
    if (t.destination.empty()) Fail(where + ": a transition needs \"to\"");
    // Zero is allowed. The exit time has no upper limit either, so a value above 1, past the first
    // pass of the state, is accepted.
    if (t.duration < 0) Fail(where + ": duration must not be negative");
    if (t.exitTime < 0) Fail(where + ": exitTime must not be negative");
    return t;
  }

  // The threshold is optional for each mode; without it the initial value of AnimatorCondition is
  // used.
  AnimatorCondition ParseCondition(const json& j, const std::string& where) {
    Object(j, where);
    AnimatorCondition c;
    bool hasMode = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k == "parameter") c.parameter = Text(*it, where + ".parameter");
      else if (k == "threshold") c.threshold = Number(*it, where + ".threshold");
      else if (k == "mode") {
        // The names are matched exactly, including upper and lower case.
        static const std::pair<const char*, AnimatorConditionMode> kModes[] = {
            {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
            {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
            {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
        std::string m = Text(*it, where + ".mode");
        auto found = std::find_if(std::begin(kModes), std::end(kModes), [&](auto& p) { return m == p.first; });
        if (found == std::end(kModes))
          Fail(where + ": mode must be If, IfNot, Greater, Less, Equals or NotEqual, got \"" + m + "\"");
        c.mode = found->second;
        // The mode field holds some value from the start, so only this flag shows that the file
        // gave one.
        hasMode = true;
      } else Unknown(where, k);
    }
    if (c.parameter.empty() || !hasMode) Fail(where + ": a condition needs a \"parameter\" and a \"mode\"");
    return c;
  }

  // Gives each distinct path one index: "walk", "run", "walk" yield 0, 1, 0, and the clip is
  // loaded only on the first call. clipPaths and clips grow by one entry each, so an index is good
  // for both.
  int ClipIndex(const std::string& path) {
    if (auto it = clipIndex_.find(path); it != clipIndex_.end()) return it->second;
    int index = int(c_.clipPaths.size());
    c_.clipPaths.push_back(path);
    std::shared_ptr<AnimationClip> clip;
    // Asking for existence first lets the message tell a wrong path from a clip that is there but
    // fails to load.
    if (!resources_.Exists<AnimationClip>(path))
      c_.problems.push_back("clip \"" + path + "\" does not exist");
    else if (!(clip = resources_.Load<AnimationClip>(path)))
      c_.problems.push_back("clip \"" + path + "\" could not be loaded");
    // A failed clip is stored as null to keep the two lists in step, so code that uses an index
    // must expect a null entry. As its path is remembered too, the problem is reported once and
    // not per use.
    c_.clips.push_back(std::move(clip));
    clipIndex_[path] = index;
    return index;
  }

  // Names to indices, and the faults that leave a controller runnable but wrong.
  void Resolve() {
    for (AnimatorLayer& layer : c_.layers) {
      std::string at = "layer \"" + layer.name + "\"";
      // FindState returns the first match, so with states Idle, Run, Idle the third gets 0 instead
      // of 2 and is reported.
      for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.FindState(layer.states[i].name) != int(i))
          c_.problems.push_back(at + ": state \"" + layer.states[i].name + "\" is declared twice");
      for (AnimatorState& s : layer.states) {
        std::string st = at + ": state \"" + s.name + "\"";
        if (s.motion.isBlendTree())
          s.motion.blendParameterIndex = NumberParameter(s.motion.blendParameter, st + ": blend");
        if (!s.speedParameter.empty()) s.speedParameterIndex = NumberParameter(s.speedParameter, st + ": speedParameter");
        // Looked up in this layer only, so a transition cannot lead to a state in another layer.
        for (AnimatorTransition& t : s.transitions) ResolveTransition(layer, t, st + ": transition to \"" + t.destination + "\"");
      }
      for (AnimatorTransition& t : layer.anyStateTransitions)
        ResolveTransition(layer, t, at + ": any-state transition to \"" + t.destination + "\"");
    }
  }

  // Reports a parameter that is not a Float, an Int included, but still returns its index; only an
  // undeclared name gives -1.
  int NumberParameter(const std::string& name, const std::string& where) {
    int i = c_.FindParameter(name);
    if (i < 0) c_.problems.push_back(where + " names undeclared parameter \"" + name + "\"");
    else if (c_.parameters[i].type != AnimatorParameterType::Float)
      c_.problems.push_back(where + " parameter \"" + name + "\" must be a Float");
    return i;
  }

  // Fills in the indices in place. A name that is not found leaves -1 behind along with a recorded
  // problem, so users of the indices have to check for it.
  void ResolveTransition(const AnimatorLayer& layer, AnimatorTransition& t, const std::string& where) {
    t.destinationIndex = layer.FindState(t.destination);
    if (t.destinationIndex < 0) c_.problems.push_back(where + ": no such state in the layer");
    if (t.conditions.empty() && !t.hasExitTime)
      c_.problems.push_back(where + ": needs conditions or an exit time, or it fires every frame");
    for (AnimatorCondition& c : t.conditions) {
      c.parameterIndex = c_.FindParameter(c.parameter);
      if (c.parameterIndex < 0) {
        c_.problems.push_back(where + ": condition names undeclared parameter \"" + c.parameter + "\"");
        // Without an index there is no parameter type to check the mode against.
        continue;
      }
      auto type = c_.parameters[c.parameterIndex].type;
      bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
      bool test = c.mode == AnimatorConditionMode::If || c.mode == AnimatorConditionMode::IfNot;
      // If and IfNot belong to Bool and Trigger, the other modes to Float and Int. A Trigger
      // tested with Greater has flag true and test false, so it is reported, though the condition
      // keeps its index.
      if (flag != test)
        c_.problems.push_back(where + ": condition on \"" + c.parameter + "\" " +
                              (test ? "uses If/IfNot on a number" : "compares a bool or trigger with a number"));
    }
  }

  AnimatorController& c_;
  Resources& resources_;
  // From clip path to its position in clips and clipPaths. It lives as long as the parser, so each
  // controller numbers its clips from 0.
  std::unordered_map<std::string, int> clipIndex_;
};

}  // namespace

// A result that is not null may still have entries in `problems`; `error` is filled only on the
// paths that return null.
std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text, Resources& resources,
                                                            std::string& error) {
  json root;
  if (!ParseJsonText(text, root, error)) return nullptr;
  auto controller = std::make_shared<AnimatorController>();
  try {
    // If this throws, the half-filled controller is dropped and the caller never sees it.
    Parser(*controller, resources).Parse(root);
  } catch (const ControllerError& e) {
    error = e.message;
    return nullptr;
  } catch (const json::exception& e) {
    // Errors raised by the JSON library itself end the same way as the parser's own.
    error = e.what();
    return nullptr;
  }
  return controller;
}

}  // namespace engine
