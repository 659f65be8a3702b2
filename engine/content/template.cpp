/*
 * Turns JSON content into scene objects and copies objects that already exist. InstallContent
 * registers loaders that parse files into assets, and a Builder then walks an asset's tree, making
 * objects and components and collecting errors instead of stopping at the first. A build has a
 * fixed order: BuildRoot, then RunDeferred, and last FinishConstruction to bring the tree alive or
 * DestroyNow to drop it. A nested template gets a Builder of its own, but shares one BuildBudget
 * with the outer ones, so limits and cycle detection span the whole build. Copying an existing
 * object uses no JSON: CopyTree makes the objects, then Instantiate fills in the fields.
 */
#include "engine/content/template.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/content/json_text.h"
#include "engine/content/registry.h"
#include "engine/content/scene_manager.h"
#include "engine/content/validator.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace engine {

using json = nlohmann::json;

// Counts brackets in the raw text without recursion, so any depth can be measured. Brackets inside
// strings are skipped: [[1], "[[["] gives 2. Malformed text still gets a number; refusing it is
// left to the parser.
int JsonNestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// On failure `error` says why and `out` is not to be used; on success `error` is left as it came.
bool ParseJsonText(std::string_view text, json& out, std::string& error) {
  // Deep nesting is refused before parsing: walking such a tree would exhaust the stack.
  if (int depth = JsonNestingDepth(text); depth > kMaxJsonDepth) {
    error = "nested " + std::to_string(depth) + " levels deep; at most " + std::to_string(kMaxJsonDepth) +
            " are read";
    return false;
  }
  try {
    out = json::parse(text);
    return true;
  } catch (const json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: …" → keep what follows "] ".
    // Numbers out of range ("number overflow parsing '1e400'") come as another kind of exception.
    std::string what = e.what();
    auto at = what.find("] ");
    error = at == std::string::npos ? what : what.substr(at + 2);
    return false;
  }
}

// Defaulted here, after json.hpp, so that json is a complete type where these assets are created
// and destroyed.
JsonAsset::JsonAsset() = default;
JsonAsset::~JsonAsset() = default;
Template::Template() = default;
Template::~Template() = default;
SceneAsset::SceneAsset() = default;
SceneAsset::~SceneAsset() = default;

namespace {

// How many templates may sit inside one another below the outermost file, which is at depth 0: a
// Builder at depth 16 refuses to go further.
constexpr int kMaxNesting = 16;
// Limits of one build: how deep objects may sit below its root (nested templates included) and
// how many it may make. Real content stays far below both; past them the build stops with an error
// rather than exhausting the stack or the memory.
constexpr int kMaxObjectDepth = 100;
constexpr int kMaxObjects = 20000;

// Null when the file can't be read or parsed, with the reason in `error`.
std::unique_ptr<json> ParseJson(const fs::path& file, std::string& error) {
  std::string bytes;
  if (!ReadFile(file, bytes, error)) return nullptr;
  auto out = std::make_unique<json>();
  return ParseJsonText(bytes, *out, error) ? std::move(out) : nullptr;
}

// What one build has made so far, shared by the builders of its nested templates.
struct BuildBudget {
  // Objects without a "template" key; Admit counts them before they are made.
  int objects = 0;
  // Once set, Admit refuses silently, so passing a limit is reported a single time.
  bool exceeded = false;
  std::vector<std::string> chain;  // the files of the templates being built, outermost first
  std::string cycle;               // the first cycle met, as its chain of files
};

// A cycle through template files, from the first of them in name order, so that each file of it
// tells the same chain: "A -> B -> A".
std::string CycleText(std::vector<std::string> files) {
  // Rotating rather than sorting keeps who refers to whom: {C, A, B} becomes "A -> B -> C -> A".
  // The list must not be empty; BuildNested passes at least the file that was met again.
  std::rotate(files.begin(), std::min_element(files.begin(), files.end()), files.end());
  std::string text;
  for (const std::string& f : files) text += f + " -> ";
  return text + files.front();
}

// Builds objects from a file's JSON. Paths in references resolve against the file's own roots.
class Builder : public LoadContext {
 public:
  // Without a budget this is an outermost build and uses its own. `objectDepth` is how deep the
  // new root sits below the outermost one, so nested templates go on counting from there.
  Builder(Engine& engine, std::string file, int depth = 0, BuildBudget* budget = nullptr, int objectDepth = 0)
      : LoadContext(engine.Get<Resources>(), std::move(file)),
        engine_(engine),
        registry_(engine.Get<TypeRegistry>()),
        depth_(depth),
        budget_(budget ? budget : &ownBudget_),
        baseDepth_(objectDepth) {}

  // One root object (templates) or several (scenes), all left under construction.
  SceneObject* BuildRoot(const json& j, Transform* parent) {
    // BuildNested pushes the file of a nested template itself, so only the outermost build starts
    // the chain. A scene calls BuildRoot once per root object with the same Builder, hence the
    // test for an empty chain.
    if (depth_ == 0 && budget_->chain.empty()) budget_->chain.push_back(file());
    SceneObject* root = BuildObject(j, parent, true);
    // Reported once, by the outermost build, whichever object of it met the cycle.
    if (depth_ == 0 && !budget_->cycle.empty() && !cycleReported_) {
      cycleReported_ = true;
      AddError("templates form a cycle: " + budget_->cycle);
    }
    // Added only when its whole tree is built, so ResolvePath can't reach a root still being
    // built. That is why callers run RunDeferred after their last BuildRoot.
    if (root) roots_.push_back(root);
    return root;
  }

  // In a template, paths start below its single root, and "" is that root. In a scene, the first
  // segment picks a root by name: "Level/Door/Knob" finds the root "Level", then its child
  // "Door/Knob". Of several roots with one name the first is taken, and null comes back if it
  // lacks the child.
  SceneObject* ResolvePath(const std::string& path) override {
    if (roots_.empty()) return nullptr;
    if (templateMode_) return path.empty() ? roots_[0] : roots_[0]->FindChild(path);
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (SceneObject* r : roots_)
      if (r->name() == first) return slash == std::string::npos ? r : r->FindChild(path.substr(slash + 1));
    return nullptr;
  }

  void SetTemplateMode(bool on) { templateMode_ = on; }
  const std::vector<SceneObject*>& roots() const { return roots_; }

  // Errors go to the log at run time.
  void LogErrors() const {
    for (auto& e : errors()) log::Error(e);
  }

 private:
  // False (with an error, once per build) when one more object would pass the build's limits.
  bool Admit(const json& j, int objectDepth) {
    if (budget_->exceeded) return false;
    std::string reason;
    // The root is at depth 0, so depth 100 is still built. An object with a "template" key is not
    // counted here, because the nested Builder admits the template's root at the same depth and
    // counts it then. Object 20000 is built, the next one is refused.
    if (objectDepth > kMaxObjectDepth)
      reason = "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels";
    else if (!j.contains("template") && ++budget_->objects > kMaxObjects)
      reason = "the build makes more than " + std::to_string(kMaxObjects) + " objects";
    if (reason.empty()) return true;
    budget_->exceeded = true;
    Error(reason + "; the rest is not built");
    return false;
  }

  // Null means nothing was made for this entry; its siblings are still tried. `top` is true only
  // for a root from BuildRoot, which is left under construction; `level` is the depth below this
  // Builder's root. The keys apply in a set order: the template first, then the object's own
  // fields, components and children, and overrides last, so they can also reach children added
  // here.
  SceneObject* BuildObject(const json& j, Transform* parent, bool top, int level = 0) {
    if (!j.is_object()) {
      Error("an object must be a JSON object, got " + detail::JsonTypeName(j));
      return nullptr;
    }
    if (!Admit(j, baseDepth_ + level)) return nullptr;
    Scene& scene = engine_.scene();
    SceneObject* o = nullptr;
    auto nameIt = j.find("name");
    bool named = nameIt != j.end() && nameIt->is_string();
    if (auto it = j.find("template"); it != j.end()) {
      o = BuildNested(*it, parent, top, baseDepth_ + level);
      if (!o) return nullptr;
    } else {
      std::string name = named ? nameIt->get<std::string>() : "Object";
      o = top ? &scene.BeginConstruction(name, parent) : &scene.CreateObject(name, parent);
    }
    // A template instance arrives with the name its own file gave it; the name used here replaces
    // it.
    if (named) o->SetName(nameIt->get<std::string>());
    // From here each path must reach PopLocation. The returns above come before the push, and a
    // bad "name" is reported after it so that the message tells which object it is.
    PushLocation(o->name());
    if (nameIt != j.end() && !named) Error("\"name\" must be text, got " + detail::JsonTypeName(*nameIt));
    ApplyObjectFields(*o, j);
    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) Error("\"components\" must be a list");
      else for (const json& c : *it) BuildComponent(*o, c);
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) Error("\"children\" must be a list");
      else for (const json& c : *it) BuildObject(c, &o->transform(), false, level + 1);
    }
    if (auto it = j.find("overrides"); it != j.end()) {
      if (!j.contains("template")) Error("\"overrides\" needs a \"template\" to override");
      else ApplyOverrides(*o, *it, level);
    }
    PopLocation();
    return o;
  }

  // A variant of a template: {"Child/Path": {object keys, "components": [{"type": T, fields}],
  // "children": [...]}} changes objects inside the instance; "" is the instance's root.
  void ApplyOverrides(SceneObject& root, const json& overrides, int level) {
    if (!overrides.is_object()) {
      Error("\"overrides\" must map child paths to changes");
      return;
    }
    // json keeps its keys sorted, so "" comes before "A" and "A" before "A/B": a child added by an
    // earlier entry can be changed by a later one.
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
      SceneObject* target = it.key().empty() ? &root : root.FindChild(it.key());
      if (!target) {
        Error("\"overrides\": the template has no object \"" + it.key() + "\"");
        continue;
      }
      const json& body = it.value();
      if (!body.is_object()) {
        Error("\"overrides\": \"" + it.key() + "\" must be an object");
        continue;
      }
      PushLocation(it.key());
      // ApplyObjectFields skips these three keys without a word, so they have to be reported here.
      // With names fixed, the paths of later entries stay valid too.
      for (auto key = body.begin(); key != body.end(); ++key)
        if (key.key() == "name" || key.key() == "template" || key.key() == "overrides")
          Error("\"overrides\" cannot change \"" + key.key() + "\"");
      ApplyObjectFields(*target, body);
      if (auto c = body.find("components"); c != body.end()) {
        if (!c->is_array()) Error("\"components\" must be a list");
        else for (const json& comp : *c) OverrideComponent(*target, comp);
      }
      if (auto c = body.find("children"); c != body.end()) {
        if (!c->is_array()) Error("\"children\" must be a list");
        else for (const json& child : *c) BuildObject(child, &target->transform(), false, level + 1);
      }
      PopLocation();
    }
  }

  // Changes a component the object already has and never attaches one. Fields not listed keep the
  // values the template gave them.
  void OverrideComponent(SceneObject& o, const json& j) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
      Error("a component needs a \"type\"");
      return;
    }
    std::string type = j["type"].get<std::string>();
    Component* c = o.GetComponent(type);
    const TypeInfo* info = registry_.Find(type);
    if (!c || !info) {
      Error("\"overrides\": the object has no " + type + " component to change");
      return;
    }
    PushLocation(type);
    LoadComponentFields(*c, *info, j);
    PopLocation();
  }

  // Shared by new and overridden components. A bad key or value is reported and the loop goes on,
  // so one pass shows the faults of all fields. Fields come in key order, not in the order of the
  // file.
  void LoadComponentFields(Component& c, const TypeInfo& info, const json& j) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      if (key == "type") continue;
      if (key == "enabled") {
        if (it->is_boolean()) c.SetEnabled(it->get<bool>()); else Error("\"enabled\" must be a bool");
        continue;
      }
      const FieldInfo* field = info.FindField(key);
      if (!field) {
        Error("unknown field \"" + key + "\"");
        continue;
      }
      PushLocation(key);
      try {
        const size_t before = errors().size();
        // The rule reads the value back from the component, so it can only run after the load.
        // With Range(0, 1) and a value of 3, load stores 3 and check answers "must be within 0 and
        // 1, got 3". If load itself reported an error, the rule is skipped: it would judge a value
        // that did not come from the content.
        field->load(c, *it, *this);
        if (field->check && errors().size() == before)
          if (std::string why = field->check(c); !why.empty()) Error(why);
      } catch (const std::exception& e) {  // a loader that meets a value it did not expect
        Error(e.what());
      }
      // Placed after the catch so that it runs even when load or check throws.
      PopLocation();
    }
  }

  // Builds the referenced template in place of the object. The result is null for a bad reference,
  // a missing template, too deep nesting, a cycle, or a root that could not be built.
  SceneObject* BuildNested(const json& ref, Transform* parent, bool top, int objectDepth) {
    if (!ref.is_string()) {
      Error("\"template\" must be a resource path");
      return nullptr;
    }
    std::string path = ref.get<std::string>();
    if (depth_ >= kMaxNesting) {
      Error("templates nest deeper than " + std::to_string(kMaxNesting) + " at \"" + path + "\"");
      return nullptr;
    }
    auto tpl = resources().Load<Template>(path);
    if (!tpl) {
      Error("missing template \"" + path + "\"");
      return nullptr;
    }
    std::vector<std::string>& chain = budget_->chain;
    // A file already in the chain is still being built, so going on would never end. With Main, A,
    // B in the chain and A met again, the part from A on is {A, B}, told as "A -> B -> A". No
    // Error here: the outermost BuildRoot reports it once.
    if (auto at = std::find(chain.begin(), chain.end(), tpl->file); at != chain.end()) {
      if (budget_->cycle.empty()) budget_->cycle = CycleText({at, chain.end()});
      return nullptr;
    }
    chain.push_back(tpl->file);
    Builder inner(engine_, tpl->file, depth_ + 1, budget_, objectDepth);
    inner.SetTemplateMode(true);
    SceneObject* o = inner.BuildRoot(*tpl->root, parent);
    // The chain holds just the templates now being built, so using one template twice side by side
    // is not taken for a cycle.
    chain.pop_back();
    // Only the outermost root holds the tree back; an inner root rides on it.
    if (o && !top) engine_.scene().FinishConstruction(*o);
    // Must run on `inner`, whose paths resolve against the nested root, and before its errors are
    // read, so that errors raised now are passed on as well. Each level adds its own prefix: in
    // "A": in "B": and then the message.
    inner.RunDeferred();
    for (auto& e : inner.errors()) Error("in \"" + path + "\": " + e);
    return o;
  }

  // Also used for overrides, so a key left out leaves the object as it is, and so does a value
  // that is refused. The keys skipped first are handled by the callers.
  void ApplyObjectFields(SceneObject& o, const json& j) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      const json& v = it.value();
      if (key == "name" || key == "template" || key == "components" || key == "children" || key == "overrides")
        continue;
      Transform& t = o.transform();
      float f[3];
      if (key == "tag") {
        if (v.is_string()) o.SetTag(v.get<std::string>()); else Error("\"tag\" must be text");
      } else if (key == "layer") {
        // Compared in 64 bits before narrowing to int, or 4294967297 could pass as layer 1.
        // Anything that is neither such a number nor a known name ends in the error below.
        if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 31) o.SetLayer(v.get<int>());
        else if (int named = v.is_string() ? engine_.Get<LayerNames>().Find(v.get<std::string>()) : -1; named >= 0)
          o.SetLayer(named);
        else Error("\"layer\" must be an integer 0..31 or a layer's name");
      } else if (key == "active") {
        if (v.is_boolean()) o.SetActive(v.get<bool>()); else Error("\"active\" must be a bool");
      } else if (key == "position") {
        if (!detail::ReadFloats(v, f, 3)) Error("\"position\" must be [x, y, z] of finite numbers");
        else if (std::max({std::abs(f[0]), std::abs(f[1]), std::abs(f[2])}) > kWorldLimit)
          Error("\"position\" lies outside the world (each coordinate within " + NumberText(kWorldLimit) + ")");
        else t.SetLocalPosition({f[0], f[1], f[2]});
      } else if (key == "rotation") {
        // Loaded into a copy and set only if no error was added, so a half-read rotation never
        // reaches the transform.
        Quat q = t.localRotation();
        LoadContext& ctx = *this;
        size_t before = errors().size();
        FieldTraits<Quat>::Load(q, v, ctx);
        if (errors().size() == before) t.SetLocalRotation(q);
      } else if (key == "scale") {
        // A single number is wrapped in a list so that ReadFloats checks it like the others: 2
        // becomes [2]. A list such as [1, 2, 3] fails this test, being wrapped once more, and is
        // read by the next.
        if (detail::ReadFloats(json::array({v}), f, 1)) t.SetLocalScale(Vec3(f[0]));
        else if (detail::ReadFloats(v, f, 3)) t.SetLocalScale({f[0], f[1], f[2]});
        else Error("\"scale\" must be a finite number or [x, y, z]");
      } else {
        Error("unknown object key \"" + key + "\"");
      }
    }
  }

  void BuildComponent(SceneObject& o, const json& j) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
      Error("a component needs a \"type\"");
      return;
    }
    std::string type = j["type"].get<std::string>();
    const TypeInfo* info = registry_.Find(type);
    // Abstract types and those without a default constructor are registered without a create
    // function, so they can't be named in content and get the same message as an unknown type.
    if (!info || !info->creatable()) {
      Error("unknown component type \"" + type + "\"");
      return;
    }
    PushLocation(type);
    // Attached before its fields load, so loaders work on a component that already has its object.
    Component* c = o.Attach(info->Create());
    LoadComponentFields(*c, *info, j);
    PopLocation();
  }

  Engine& engine_;
  TypeRegistry& registry_;
  int depth_;
  BuildBudget ownBudget_;
  bool cycleReported_ = false;
  BuildBudget* budget_;
  // Depth of this Builder's root below the outermost root; Admit gets this plus the level.
  int baseDepth_;
  bool templateMode_ = false;
  std::vector<SceneObject*> roots_;
};


// First pass of a copy: makes the objects and components and notes in `ctx` which copy stands for
// which original. Fields wait, since one may refer to an object further on in the tree that has no
// copy yet.
void CopyTree(Scene& scene, const SceneObject& from, Transform* parent, bool top, CopyContext& ctx,
              std::vector<std::pair<const Component*, Component*>>& pairs, const TypeRegistry& registry) {
  SceneObject& to = top ? scene.BeginConstruction(from.name(), parent) : scene.CreateObject(from.name(), parent);
  ctx.Map(&from, &to);
  to.SetTag(from.tag());
  to.SetLayer(from.layer());
  to.SetActive(from.activeSelf());
  const Transform& ft = from.transform();
  to.transform().SetLocalPosition(ft.localPosition());
  to.transform().SetLocalRotation(ft.localRotation());
  to.transform().SetLocalScale(ft.localScale());
  for (auto& c : from.components()) {
    if (c->destroying()) continue;
    const TypeInfo* info = registry.TypeOf(*c);
    // Components skipped here never get into `pairs`, so Instantiate can use the type of each pair
    // without a null test.
    if (!info || !info->creatable()) {
      log::Error("Cannot copy component ", c->TypeName(), " of '", from.name(), "': it is not registered");
      continue;
    }
    Component* copy = to.Attach(info->Create());
    copy->SetEnabled(c->enabled());
    ctx.Map(c.get(), copy);
    pairs.push_back({c.get(), copy});
  }
  for (Transform* child : ft.children()) CopyTree(scene, child->object(), &to.transform(), false, ctx, pairs, registry);
}

}  // namespace

// The root comes back under construction, and the caller must finish it. Errors are logged but
// don't discard the tree; null means that the root itself could not be built.
SceneObject* BuildInstance(Scene& scene, const Template& tpl, Transform* parent) {
  Builder b(scene.engine(), tpl.file);
  b.SetTemplateMode(true);
  SceneObject* root = b.BuildRoot(*tpl.root, parent);
  b.RunDeferred();
  b.LogErrors();
  return root;
}

SceneObject* Instantiate(Scene& scene, const Template& tpl, Transform* parent) {
  SceneObject* root = BuildInstance(scene, tpl, parent);
  if (root) scene.FinishConstruction(*root);
  return root;
}

SceneObject* Instantiate(Scene& scene, const Template& tpl, const Vec3& position, const Quat& rotation,
                         Transform* parent) {
  SceneObject* root = BuildInstance(scene, tpl, parent);
  if (!root) return nullptr;
  // Set before FinishConstruction, so the tree comes alive already in its final place. Position
  // and rotation from the template's root are replaced; its scale stays.
  root->transform().SetPositionAndRotation(position, rotation);
  scene.FinishConstruction(*root);
  return root;
}

SceneObject* Instantiate(Scene& scene, const SceneObject& original, Transform* parent) {
  const TypeRegistry& registry = scene.engine().Get<TypeRegistry>();
  CopyContext ctx;
  std::vector<std::pair<const Component*, Component*>> pairs;
  CopyTree(scene, original, parent, true, ctx, pairs, registry);
  SceneObject* root = ctx.MapObject(const_cast<SceneObject*>(&original));
  // Second pass, when each copied object and component is mapped: a field that refers to a child
  // of the original now gets the matching child of the copy.
  for (auto& [from, to] : pairs)
    for (const FieldInfo* f : registry.TypeOf(*from)->fields()) f->copy(*from, *to, ctx);
  scene.FinishConstruction(*root);
  return root;
}

namespace {
// Components whose type needs another that their object (or what is below it) lacks.
void CheckNeeds(const TypeRegistry& registry, const SceneObject& object, const std::string& file,
                std::vector<std::string>& errors) {
  // A type deriving from the needed one also counts.
  auto holds = [&](const SceneObject& o, const TypeInfo& type, bool below) {
    for (Component* c : below ? o.GetComponentsInChildren<Component>(true) : o.GetComponents<Component>())
      if (const TypeInfo* t = registry.TypeOf(*c); t && t->IsA(type)) return true;
    return false;
  };
  for (Component* c : object.GetComponents<Component>()) {
    const TypeInfo* type = registry.TypeOf(*c);
    if (!type) continue;
    for (const TypeInfo::Needed& need : type->needs()) {
      const TypeInfo* needed = registry.Find(need.type);
      // A need whose type is not registered is passed over here.
      if (needed && !holds(object, *needed, need.orBelow))
        errors.push_back(file + ": " + object.transform().Path() + ": " + type->name() + " needs a " + need.type +
                         (need.orBelow ? " on its object or below it" : " on its object"));
    }
  }
  for (const Transform* child : object.transform().children()) CheckNeeds(registry, child->object(), file, errors);
}
}  // namespace

// Builds the template in the engine's scene, shows it to `inspect` and destroys it again, so
// `inspect` must not keep pointers into the tree. It is called even if there were errors, but not
// without a root. Errors are returned, not logged: those of the build first, then unmet needs.
std::vector<std::string> InspectTemplate(Engine& engine, const Template& tpl,
                                         const std::function<void(const SceneObject& root)>& inspect) {
  Builder b(engine, tpl.file);
  b.SetTemplateMode(true);
  SceneObject* root = b.BuildRoot(*tpl.root, nullptr);
  b.RunDeferred();
  std::vector<std::string> needs;
  if (root) CheckNeeds(engine.Get<TypeRegistry>(), *root, tpl.file, needs);
  if (root && inspect) inspect(*root);
  // Never brought alive, so destroying it runs no hooks.
  if (root) engine.scene().DestroyNow(root);
  std::vector<std::string> errors = b.errors();
  errors.insert(errors.end(), needs.begin(), needs.end());
  return errors;
}

std::vector<std::string> CheckTemplate(Engine& engine, const Template& tpl) { return InspectTemplate(engine, tpl, {}); }

// One Builder makes all the roots, so they share the object limit, and RunDeferred waits for the
// last of them so that the first root can refer to it. Errors are appended to what the caller has.
// The roots returned are still under construction, for the caller to finish or destroy; entries
// that failed are not among them.
std::vector<SceneObject*> BuildSceneObjects(Engine& engine, const SceneAsset& asset,
                                            std::vector<std::string>& errors) {
  Builder b(engine, asset.file);
  const json& data = *asset.data;
  if (!data.is_object() || !data.contains("objects") || !data["objects"].is_array()) {
    b.Error("a scene needs a list of \"objects\"");
  } else {
    for (const json& o : data["objects"]) b.BuildRoot(o, nullptr);
    b.RunDeferred();
  }
  errors.insert(errors.end(), b.errors().begin(), b.errors().end());
  return b.roots();
}

std::vector<std::string> CheckScene(Engine& engine, const SceneAsset& scene) {
  std::vector<std::string> errors;
  for (SceneObject* r : BuildSceneObjects(engine, scene, errors)) engine.scene().DestroyNow(r);
  return errors;
}

// Call this before anything is built or loaded: a Builder fetches Resources and TypeRegistry from
// the engine as it is constructed.
void InstallContent(Engine& engine, std::vector<fs::path> roots) {
  auto& resources = engine.Add<Resources>(std::move(roots));
  engine.Add<TypeRegistry>();
  resources.RegisterLoader<JsonAsset>({".json"}, [](const fs::path& file, Resources&, std::string& error) {
    auto asset = std::make_shared<JsonAsset>();
    asset->file = file.string();
    asset->data = ParseJson(file, error);
    return asset->data ? asset : nullptr;
  });
  resources.RegisterLoader<Template>({".template.json"}, [](const fs::path& file, Resources&, std::string& error) {
    auto asset = std::make_shared<Template>();
    asset->file = file.string();
    asset->root = ParseJson(file, error);
    if (asset->root && !asset->root->is_object()) error = "a template must be one JSON object";
    // The file may have parsed and still be refused for its shape, so both are tested. This relies
    // on `error` being empty when the loader is called.
    return asset->root && error.empty() ? asset : nullptr;
  });
  resources.RegisterLoader<SceneAsset>({".scene.json"}, [](const fs::path& file, Resources&, std::string& error) {
    auto asset = std::make_shared<SceneAsset>();
    asset->file = file.string();
    asset->name = file.filename().string();
    // Cuts the whole double extension: "Main.scene.json" has 15 characters, less 11 leaves "Main".
    // The file name must end in the registered extension, or the length comes out wrong.
    asset->name = asset->name.substr(0, asset->name.size() - std::string(".scene.json").size());
    asset->data = ParseJson(file, error);
    return asset->data ? asset : nullptr;
  });
  resources.RegisterLoader<Curve>({".curve.json"}, [](const fs::path& file, Resources&, std::string& error) {
    auto data = ParseJson(file, error);
    // The null is spelled as a shared_ptr<Curve> because a lambda's returns must all deduce the
    // same type.
    if (!data) return std::shared_ptr<Curve>();
    auto curve = std::make_shared<Curve>();
    if (!ParseCurve(*data, *curve, error)) return std::shared_ptr<Curve>();
    return curve;
  });
  engine.Add<SceneManager>(engine);
  engine.Add<Validator>();
}

}  // namespace engine
