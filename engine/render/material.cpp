/*
 * Holds a shader with a sparse list of named values, and builds such a material from JSON. Setters
 * find or add their entry through Slot, while vector reads try the set values, then the shader's
 * default, then a built-in fallback. State and queue follow the shader until the material sets its
 * own. Each change raises the version that caches compare. Parse goes through the same setters and
 * stops at the first problem, returning null with the error text filled in.
 */
#include "engine/render/material.h"

#include <nlohmann/json.hpp>

#include "engine/content/resources.h"

namespace engine {

using json = nlohmann::json;

Material::Material(std::shared_ptr<Shader> shader) { SetShader(std::move(shader)); }

// Values already set are kept across a change of shader, including those the new one does not
// declare. A null shader leaves the current state and queue in place.
void Material::SetShader(std::shared_ptr<Shader> shader) {
  shader_ = std::move(shader);
  if (shader_) {
    if (!ownState_) state_ = shader_->state;
    if (!ownQueue_) queue_ = shader_->queue;
  }
  ++version_;
}

const Material::Param* Material::FindSet(std::string_view name) const {
  for (auto& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

// Raises the version before the value is written, so the caller must assign through the reference
// at once. The reference must not be kept across another call, since adding an entry can move the
// whole list. Setting a name again reuses its entry and takes the new type.
Material::Param& Material::Slot(std::string_view name, ShaderParamType type) {
  ++version_;
  for (auto& p : params_)
    if (p.name == name) {
      p.type = type;
      return p;
    }
  params_.push_back({std::string(name), type, {0, 0, 0, 0}, nullptr});
  return params_.back();
}

// A float is stored in x with the rest zero, which lets GetFloat read it back through GetVector
// and lets comparisons treat every non-texture value alike.
void Material::SetFloat(std::string_view name, float value) { Slot(name, ShaderParamType::Float).value = {value, 0, 0, 0}; }
void Material::SetVector(std::string_view name, const Vec4& value) { Slot(name, ShaderParamType::Vector).value = value; }
void Material::SetColor(std::string_view name, const Color& value) {
  Slot(name, ShaderParamType::Color).value = value.ToVec4();
}
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  Slot(name, ShaderParamType::Texture).texture = std::move(texture);
}

float Material::GetFloat(std::string_view name) const { return GetVector(name).x; }

Vec4 Material::GetVector(std::string_view name) const {
  if (const Param* p = FindSet(name)) return p->value;
  if (shader_)
    if (const ShaderParam* sp = shader_->FindParam(name)) return sp->defaultValue;
  // These two names need a neutral value other than zero: a zero scale would collapse the texture
  // to a single point, and a zero colour would turn a tint black and transparent.
  if (name == "_MainTex_ST") return {1, 1, 0, 0};
  if (name == "_Color") return {1, 1, 1, 1};
  return {0, 0, 0, 0};
}

Color Material::GetColor(std::string_view name) const {
  Vec4 v = GetVector(name);
  return {v.x, v.y, v.z, v.w};
}

// A texture explicitly set to null and one never set both read as null; unlike GetVector, this
// does not consult the shader.
std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
  if (const Param* p = FindSet(name)) return p->texture;
  return nullptr;
}

bool Material::AlikeExcept(const Material& other, std::string_view except) const {
  if (this == &other) return true;
  if (shader_ != other.shader_ || queue_ != other.queue_ || !(state_ == other.state_)) return false;
  // Every value either sets reads the same from both (an unset one reads the shader's default).
  auto agrees = [except](const Material& a, const Material& b) {
    for (const Param& p : a.params_) {
      if (p.name == except) continue;
      // Reading the other side through its getter makes an explicit value equal to the shader's
      // default count as the same as leaving it unset.
      if (p.type == ShaderParamType::Texture ? b.GetTexture(p.name) != p.texture : b.GetVector(p.name) != p.value)
        return false;
    }
    return true;
  };
  // Both directions are needed, as each looks only at the values its first material sets. If this
  // one sets nothing and the other sets _Cutoff to 0.3, only the second check can notice it.
  return agrees(*this, other) && agrees(other, *this);
}

bool Material::HasProperty(std::string_view name) const {
  return FindSet(name) || (shader_ && shader_->FindParam(name));
}

Vec2 Material::mainTextureScale() const {
  Vec4 st = GetVector("_MainTex_ST");
  return {st.x, st.y};
}
Vec2 Material::mainTextureOffset() const {
  Vec4 st = GetVector("_MainTex_ST");
  return {st.z, st.w};
}
// Scale and offset share one vector, so the offset is read and written back with the new scale.
// With an offset of (0.5, 0), setting the scale to (2, 2) stores (2, 2, 0.5, 0).
void Material::SetMainTextureScale(const Vec2& s) {
  Vec4 st = GetVector("_MainTex_ST");
  SetVector("_MainTex_ST", {s.x, s.y, st.z, st.w});
}
void Material::SetMainTextureOffset(const Vec2& o) {
  Vec4 st = GetVector("_MainTex_ST");
  SetVector("_MainTex_ST", {st.x, st.y, o.x, o.y});
}

// Calling this already makes the state the material's own, even if nothing is then changed. The
// version rises once per call, so a later edit through a kept reference goes unnoticed by caches;
// call again for each change.
RenderState& Material::mutableState() {
  ownState_ = true;
  ++version_;
  return state_;
}

void Material::SetState(const RenderState& s) {
  ownState_ = true;
  state_ = s;
  ++version_;
}

void Material::SetRenderQueue(int queue) {
  ownQueue_ = true;
  queue_ = queue;
  ++version_;
}

namespace {
// Writes only as many components as the array holds, so the caller's preset remains in the others:
// [1, 2] over zeros gives (1, 2, 0, 0). A bare number fills x and zeroes the rest. On failure, out
// may already be partly written.
bool ReadNumbers(const json& j, Vec4& out, size_t maxCount) {
  if (j.is_number()) {
    out = {j.get<float>(), 0, 0, 0};
    return true;
  }
  if (!j.is_array() || j.empty() || j.size() > maxCount) return false;
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    out[int(i)] = j[i].get<float>();
  }
  return true;
}
}  // namespace

std::shared_ptr<Material> Material::Parse(const std::string& text, Resources& resources, std::string& error) {
  // The last argument turns off exceptions, so malformed text comes back as a discarded value to
  // be tested.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return error = "not valid JSON", nullptr;
  if (!j.is_object()) return error = "a material must be a JSON object", nullptr;
  // Unknown keys are refused, so a misspelt "queue" is reported instead of silently leaving the
  // shader's queue in force.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "shader" && it.key() != "queue" && it.key() != "state" && it.key() != "params")
      return error = "unknown key \"" + it.key() + "\"", nullptr;
  if (!j.contains("shader") || !j["shader"].is_string()) return error = "\"shader\" must name a shader", nullptr;
  std::string shaderPath = j["shader"].get<std::string>();
  auto shader = resources.Load<Shader>(shaderPath);
  if (!shader) return error = "missing shader \"" + shaderPath + "\"", nullptr;
  auto m = std::make_shared<Material>(shader);
  if (j.contains("queue")) {
    int q = 0;
    if (!ParseRenderQueue(j["queue"], q, error)) return nullptr;
    m->SetRenderQueue(q);
  }
  if (j.contains("state")) {
    // Begins with the state taken from the shader, so the JSON is read over it. SetState then
    // marks the result as the material's own, and a later SetShader will not replace it.
    RenderState s = m->state();
    if (!ParseRenderState(j["state"], s, error)) return error = "state: " + error, nullptr;
    m->SetState(s);
  }
  if (j.contains("params")) {
    if (!j["params"].is_object()) return error = "\"params\" must be an object", nullptr;
    for (auto it = j["params"].begin(); it != j["params"].end(); ++it) {
      const std::string& name = it.key();
      const json& v = it.value();
      // A declared type wins over the look of the value. Without one, "#ff8800" becomes a colour,
      // "Textures/Crate" a texture, 0.3 a float and [1, 1, 0, 0] a vector. An undeclared null is
      // also taken as a vector and so is refused.
      const ShaderParam* decl = shader->FindParam(name);
      std::string where = "param \"" + name + "\": ";
      // Undeclared names are typed by their value: a string is a texture, a colour or a path.
      ShaderParamType type = decl ? decl->type
                             : v.is_string() ? (v.get<std::string>().starts_with("#") ? ShaderParamType::Color
                                                                                      : ShaderParamType::Texture)
                             : v.is_number() ? ShaderParamType::Float
                                             : ShaderParamType::Vector;
      Vec4 value{0, 0, 0, 1};
      switch (type) {
        case ShaderParamType::Float:
          if (!v.is_number()) return error = where + "expected a number", nullptr;
          m->SetFloat(name, v.get<float>());
          break;
        case ShaderParamType::Vector:
          value = {0, 0, 0, 0};
          if (!ReadNumbers(v, value, 4)) return error = where + "expected up to 4 numbers", nullptr;
          m->SetVector(name, value);
          break;
        case ShaderParamType::Color: {
          Color c;
          if (v.is_string()) {
            if (!Color::FromHex(v.get<std::string>(), c)) return error = where + "expected \"#rrggbb[aa]\"", nullptr;
          } else if (v.is_array() && (v.size() == 3 || v.size() == 4) && ReadNumbers(v, value, 4)) {
            // Three numbers mean an opaque colour: [1, 0.5, 0] gets alpha 1, while a fourth number
            // is used as given.
            c = {value.x, value.y, value.z, v.size() == 4 ? value.w : 1.0f};
          } else {
            return error = where + "expected a colour", nullptr;
          }
          m->SetColor(name, c);
          break;
        }
        case ShaderParamType::Texture: {
          // An explicit null is stored as a set value, so HasProperty answers true for the name
          // even when the shader does not declare it.
          if (v.is_null()) {
            m->SetTexture(name, nullptr);
            break;
          }
          if (!v.is_string()) return error = where + "expected a texture path", nullptr;
          auto tex = resources.Load<Texture>(v.get<std::string>());
          if (!tex) return error = where + "missing texture \"" + v.get<std::string>() + "\"", nullptr;
          m->SetTexture(name, tex);
          break;
        }
      }
    }
  }
  return m;
}

}  // namespace engine
