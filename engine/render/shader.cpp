/*
 * Builds Shader objects from JSON and converts render states to and from JSON. Load reads the file
 * and gives its text to Parse with a reader that finds GLSL sources relative to it. Parse checks
 * the JSON section by section, then loads both sources of each pass and expands their includes.
 * Helpers return false with a reason in error, and callers may put their own context in front, as
 * in "pass 0: state: ...". Passes leave here with source text and flags found by searching that
 * text.
 */
#include "engine/render/shader.h"

#include <array>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/content/resources.h"

namespace engine {

using json = nlohmann::json;

namespace {

// These tables work in both directions: ReadEnum turns a name's index into the enum value, and
// saving or error messages index them by the value. Each must keep the declaration order of its
// enum: "Additive" is at index 3 and BlendMode::Additive is 3.
constexpr std::array<std::string_view, 5> kBlendNames{"Opaque", "Alpha", "Premultiplied", "Additive", "Multiply"};
constexpr std::array<std::string_view, 8> kCompareNames{"Never", "Less", "Equal", "LessEqual",
                                                        "Greater", "NotEqual", "GreaterEqual", "Always"};
constexpr std::array<std::string_view, 8> kStencilOpNames{"Keep", "Zero", "Replace", "IncrementSaturate",
                                                          "DecrementSaturate", "Invert", "IncrementWrap",
                                                          "DecrementWrap"};
constexpr std::array<std::string_view, 3> kCullNames{"Off", "Front", "Back"};
constexpr std::array<std::string_view, 4> kParamTypeNames{"Float", "Vector", "Color", "Texture"};

// Matching is exact, so "alpha" is refused where "Alpha" is read. A value that is not a string
// gets the same message, and out is left as it was on failure.
template <typename E, size_t N>
bool ReadEnum(const json& j, const std::array<std::string_view, N>& names, E& out, const std::string& key,
              std::string& error) {
  if (j.is_string())
    for (size_t i = 0; i < N; ++i)
      if (names[i] == j.get<std::string>()) {
        out = E(i);
        return true;
      }
  std::string all;
  for (auto n : names) all += (all.empty() ? "" : ", ") + std::string(n);
  error = "\"" + key + "\" must be one of " + all;
  return false;
}

bool ReadBool(const json& j, bool& out, const std::string& key, std::string& error) {
  // The assignment binds tighter than the comma, so this stores the message and then returns
  // false; errors take this form throughout.
  if (!j.is_boolean()) return error = "\"" + key + "\" must be true or false", false;
  out = j.get<bool>();
  return true;
}

// The range check lets the mask callers narrow the result to uint8_t without losing bits: 255
// passes, 256 fails.
bool ReadByte(const json& j, int& out, const std::string& key, std::string& error) {
  if (!j.is_number_integer() || j.get<int>() < 0 || j.get<int>() > 255)
    return error = "\"" + key + "\" must be an integer 0..255", false;
  out = j.get<int>();
  return true;
}

bool ReadColorValue(const json& j, Vec4& out) {
  if (j.is_string()) {
    Color c;
    if (!Color::FromHex(j.get<std::string>(), c)) return false;
    out = c.ToVec4();
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha starts at 1 so that three numbers give an opaque colour: [1, 0, 0] becomes (1, 0, 0,
    // 1). Components are not clamped.
    out = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return false;
      out[int(i)] = j[i].get<float>();
    }
    return true;
  }
  return false;
}

// A single number fills x, and a list fills from x on with zeros for the rest: 2 gives (2, 0, 0,
// 0) and [1, 2] gives (1, 2, 0, 0).
bool ReadVectorValue(const json& j, Vec4& out) {
  if (j.is_number()) {
    out = {j.get<float>(), 0, 0, 0};
    return true;
  }
  if (!j.is_array() || j.empty() || j.size() > 4) return false;
  out = {0, 0, 0, 0};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    out[int(i)] = j[i].get<float>();
  }
  return true;
}

// Expands #include "file" lines (once per file) with text from readSource.
bool ExpandIncludes(const std::string& name, const std::string& text,
                    const std::function<bool(const std::string&, std::string&, std::string&)>& readSource,
                    std::set<std::string>& seen, std::string& out, std::string& error, int depth = 0) {
  // The top source is depth 0, so a chain of eight nested includes still loads and a ninth fails.
  if (depth > 8) return error = "includes nest too deep at " + name, false;
  size_t pos = 0;
  int line = 1;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view l(text.data() + pos, (end == std::string::npos ? text.size() : end) - pos);
    size_t first = l.find_first_not_of(" \t");
    if (first != std::string::npos && l.substr(first).starts_with("#include")) {
      size_t q0 = l.find('"'), q1 = q0 == std::string::npos ? q0 : l.find('"', q0 + 1);
      if (q1 == std::string::npos) return error = name + ":" + std::to_string(line) + ": malformed #include", false;
      std::string inc(l.substr(q0 + 1, q1 - q0 - 1));
      // The name goes into seen before its file is read, so two includes that name each other end
      // instead of recursing: the repeated request adds only a blank line.
      if (seen.insert(inc).second) {
        std::string incText;
        if (!readSource(inc, incText, error)) return error = name + ":" + std::to_string(line) + ": " + error, false;
        if (!ExpandIncludes(inc, incText, readSource, seen, out, error, depth + 1)) return false;
      }
    } else {
      out.append(l);
    }
    // A newline is added even when the text lacks a final one, so the end of an include cannot run
    // into the line after it.
    out.push_back('\n');
    if (end == std::string::npos) break;
    pos = end + 1;
    ++line;
  }
  return true;
}

}  // namespace

// Only keys present in j are changed, which lets a pass state be laid over the shader's: with cull
// Off in the shader and only blend in the pass, cull stays Off. On failure s may already hold some
// of the new values.
bool ParseRenderState(const json& j, RenderState& s, std::string& error) {
  if (!j.is_object()) return error = "a render state must be an object", false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    bool ok = true;
    if (k == "blend") ok = ReadEnum(v, kBlendNames, s.blend, k, error);
    else if (k == "cull") ok = ReadEnum(v, kCullNames, s.cull, k, error);
    else if (k == "depthTest") ok = ReadBool(v, s.depthTest, k, error);
    else if (k == "depthWrite") ok = ReadBool(v, s.depthWrite, k, error);
    else if (k == "depthCompare") ok = ReadEnum(v, kCompareNames, s.depthCompare, k, error);
    else if (k == "colorWrite") ok = ReadBool(v, s.colorWrite, k, error);
    else if (k == "stencil") {
      // Either null or false lets a pass turn off a stencil that the shader's state turned on. The
      // other stencil fields keep their values.
      if (v.is_null() || v == false) {
        s.stencil = false;
        continue;
      }
      if (!v.is_object()) return error = "\"stencil\" must be an object", false;
      // Giving the object is what turns stencil on, so {} enables it with whatever values s
      // already holds.
      s.stencil = true;
      for (auto st = v.begin(); st != v.end(); ++st) {
        const std::string& sk = st.key();
        int byte = 0;
        if (sk == "ref") ok = ReadByte(st.value(), s.stencilRef, sk, error);
        else if (sk == "compare") ok = ReadEnum(st.value(), kCompareNames, s.stencilCompare, sk, error);
        else if (sk == "pass") ok = ReadEnum(st.value(), kStencilOpNames, s.stencilPass, sk, error);
        else if (sk == "fail") ok = ReadEnum(st.value(), kStencilOpNames, s.stencilFail, sk, error);
        else if (sk == "depthFail") ok = ReadEnum(st.value(), kStencilOpNames, s.stencilDepthFail, sk, error);
        else if (sk == "readMask") ok = ReadByte(st.value(), byte, sk, error), s.stencilReadMask = uint8_t(byte);
        else if (sk == "writeMask") ok = ReadByte(st.value(), byte, sk, error), s.stencilWriteMask = uint8_t(byte);
        else return error = "unknown stencil key \"" + sk + "\"", false;
        if (!ok) return false;
      }
    } else {
      return error = "unknown render state key \"" + k + "\"", false;
    }
    if (!ok) return false;
  }
  return true;
}

// Writes the keys that ParseRenderState reads. The stencil block appears only while stencil is on,
// so a ref, op or mask set while it is off is not kept.
json SaveRenderState(const RenderState& s) {
  json j = {{"blend", kBlendNames[size_t(s.blend)]},
            {"cull", kCullNames[size_t(s.cull)]},
            {"depthTest", s.depthTest},
            {"depthWrite", s.depthWrite},
            {"depthCompare", kCompareNames[size_t(s.depthCompare)]},
            {"colorWrite", s.colorWrite}};
  if (s.stencil)
    j["stencil"] = {{"ref", s.stencilRef},
                    {"compare", kCompareNames[size_t(s.stencilCompare)]},
                    {"pass", kStencilOpNames[size_t(s.stencilPass)]},
                    {"fail", kStencilOpNames[size_t(s.stencilFail)]},
                    {"depthFail", kStencilOpNames[size_t(s.stencilDepthFail)]},
                    {"readMask", int(s.stencilReadMask)},
                    {"writeMask", int(s.stencilWriteMask)}};
  return j;
}

bool ParseRenderQueue(const json& j, int& queue, std::string& error) {
  if (j.is_number_integer()) {
    queue = j.get<int>();
    return true;
  }
  static const std::pair<std::string_view, int> names[] = {{"Background", RenderQueue::Background},
                                                           {"Geometry", RenderQueue::Geometry},
                                                           {"AlphaTest", RenderQueue::AlphaTest},
                                                           {"Transparent", RenderQueue::Transparent},
                                                           {"Overlay", RenderQueue::Overlay}};
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // "Transparent+10" style offsets.
    size_t plus = s.find_first_of("+-");
    // Without a sign, plus is npos and base is the whole string. "Transparent+10" splits into
    // "Transparent" and "+10", giving 3000 + 10 = 3010, and "Geometry-5" gives 1995, since stoi
    // reads the sign itself.
    std::string base = s.substr(0, plus);
    for (auto& [n, v] : names)
      if (n == base) {
        queue = v;
        if (plus != std::string::npos) {
          try {
            queue += std::stoi(s.substr(plus));
          } catch (...) {
            // Reached when no digits follow the sign, as in "Overlay+", or when the number does
            // not fit an int.
            return error = "bad queue \"" + s + "\"", false;
          }
        }
        return true;
      }
  }
  return error = "\"queue\" must be a number or Background, Geometry, AlphaTest, Transparent, Overlay (+n)", false;
}

// The pointer refers into params, so it holds only until that vector grows or is replaced.
const ShaderParam* Shader::FindParam(std::string_view n) const {
  for (auto& p : params)
    if (p.name == n) return &p;
  return nullptr;
}

// Returns the first match, as Parse does not refuse two passes with one name. Parse names an
// unnamed pass by its index, so it is found as "0", "1" and so on.
int Shader::FindPass(std::string_view n) const {
  for (size_t i = 0; i < passes.size(); ++i)
    if (passes[i].name == n) return int(i);
  return -1;
}

std::string Shader::Tag(std::string_view key) const {
  auto it = tags.find(std::string(key));
  return it == tags.end() ? std::string() : it->second;
}

// Stops at the first problem and returns null, so a caller gets either a whole shader or a reason.
// The file argument serves only for the default name; sources come through readSource.
std::shared_ptr<Shader> Shader::Parse(const std::string& text, const std::string& file,
                                      const std::function<bool(const std::string&, std::string&, std::string&)>& readSource,
                                      std::string& error) {
  // The last argument turns parse exceptions off: bad text gives a discarded value instead.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return error = "not valid JSON", nullptr;
  if (!j.is_object()) return error = "a shader file must be a JSON object", nullptr;
  auto shader = std::make_shared<Shader>();
  shader->name = std::filesystem::path(file).filename().string();
  if (auto e = shader->name.find(".shader.json"); e != std::string::npos) shader->name.resize(e);
  static const std::set<std::string> known{"name", "queue", "tags", "state", "params", "passes"};
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!known.contains(it.key())) return error = "unknown key \"" + it.key() + "\"", nullptr;
  if (j.contains("name")) {
    if (!j["name"].is_string()) return error = "\"name\" must be a string", nullptr;
    shader->name = j["name"].get<std::string>();
  }
  if (j.contains("queue") && !ParseRenderQueue(j["queue"], shader->queue, error)) return nullptr;
  if (j.contains("tags")) {
    if (!j["tags"].is_object()) return error = "\"tags\" must be an object of strings", nullptr;
    for (auto it = j["tags"].begin(); it != j["tags"].end(); ++it) {
      if (!it.value().is_string()) return error = "tag \"" + it.key() + "\" must be a string", nullptr;
      shader->tags[it.key()] = it.value().get<std::string>();
    }
  }
  // Must run before the passes are read, because a pass with its own state copies shader->state
  // first.
  if (j.contains("state") && !ParseRenderState(j["state"], shader->state, error))
    return error = "state: " + error, nullptr;
  if (j.contains("params")) {
    if (!j["params"].is_object()) return error = "\"params\" must be an object", nullptr;
    // The JSON library keeps object keys sorted, so params end up in name order, not file order:
    // _Color, _Cutoff, _MainTex.
    for (auto it = j["params"].begin(); it != j["params"].end(); ++it) {
      const json& p = it.value();
      ShaderParam param;
      param.name = it.key();
      std::string where = "param \"" + param.name + "\": ";
      if (!p.is_object() || !p.contains("type")) return error = where + "needs {\"type\": …}", nullptr;
      if (!ReadEnum(p["type"], kParamTypeNames, param.type, "type", error)) return error = where + error, nullptr;
      // A colour without a default is opaque white; the struct's zeros would make it transparent
      // black.
      if (param.type == ShaderParamType::Color) param.defaultValue = {1, 1, 1, 1};
      if (p.contains("default")) {
        const json& d = p["default"];
        bool ok = true;
        switch (param.type) {
          case ShaderParamType::Float:
            ok = d.is_number();
            if (ok) param.defaultValue.x = d.get<float>();
            break;
          case ShaderParamType::Vector: ok = ReadVectorValue(d, param.defaultValue); break;
          case ShaderParamType::Color: ok = ReadColorValue(d, param.defaultValue); break;
          case ShaderParamType::Texture:
            ok = d.is_string() && (d == "white" || d == "black" || d == "grey" || d == "normal");
            if (ok) param.defaultTexture = d.get<std::string>();
            break;
        }
        if (!ok) return error = where + "bad default for a " + std::string(kParamTypeNames[size_t(param.type)]), nullptr;
      }
      for (auto k = p.begin(); k != p.end(); ++k)
        if (k.key() != "type" && k.key() != "default") return error = where + "unknown key \"" + k.key() + "\"", nullptr;
      shader->params.push_back(std::move(param));
    }
  }
  if (!j.contains("passes") || !j["passes"].is_array() || j["passes"].empty())
    return error = "\"passes\" must be a non-empty list", nullptr;
  for (size_t i = 0; i < j["passes"].size(); ++i) {
    const json& p = j["passes"][i];
    std::string where = "pass " + std::to_string(i) + ": ";
    if (!p.is_object()) return error = where + "must be an object", nullptr;
    ShaderPass pass;
    pass.name = std::to_string(i);
    if (auto n = p.find("name"); n != p.end()) {
      if (!n->is_string()) return error = where + "\"name\" must be text", nullptr;
      pass.name = n->get<std::string>();
    }
    for (auto k = p.begin(); k != p.end(); ++k)
      if (k.key() != "name" && k.key() != "vertex" && k.key() != "fragment" && k.key() != "state")
        return error = where + "unknown key \"" + k.key() + "\"", nullptr;
    if (!p.contains("vertex") || !p["vertex"].is_string() || !p.contains("fragment") || !p["fragment"].is_string())
      return error = where + "needs \"vertex\" and \"fragment\" source files", nullptr;
    pass.vertexFile = p["vertex"].get<std::string>();
    pass.fragmentFile = p["fragment"].get<std::string>();
    if (p.contains("state")) {
      pass.hasState = true;
      // Starting from a copy means the pass lists just its differences. Without a "state" key
      // hasState stays false and pass.state holds the struct defaults, not the shader's state.
      pass.state = shader->state;
      if (!ParseRenderState(p["state"], pass.state, error)) return error = where + "state: " + error, nullptr;
    }
    for (auto [name, out] : {std::pair{&pass.vertexFile, &pass.vertexSource},
                             std::pair{&pass.fragmentFile, &pass.fragmentSource}}) {
      std::string src;
      if (!readSource(*name, src, error)) return error = where + error, nullptr;
      // Each stage gets its own set because the two are separate texts: both may include
      // Common.glsl, and each needs its own copy.
      std::set<std::string> seen;
      if (!ExpandIncludes(*name, src, readSource, seen, *out, error)) return error = where + error, nullptr;
      if (out->find("main") == std::string::npos) return error = where + *name + " has no main()", nullptr;
    }
    // Searching the expanded text finds u_bones even when an include brings it in.
    // SkinnedMeshRenderer reads this flag to choose between passing bone matrices and moving the
    // vertices itself.
    pass.skinnable = pass.vertexSource.find("u_bones[") != std::string::npos;
    // The fragment search matches parts of names as well, so a uniform called _ColorTint also
    // leaves this flag false.
    pass.colorPerInstance = pass.skinnable && pass.vertexSource.find("InstanceColor()") != std::string::npos &&
                            pass.fragmentSource.find("_Color") == std::string::npos;
    shader->passes.push_back(std::move(pass));
  }
  return shader;
}

std::shared_ptr<Shader> Shader::Load(const std::string& file, std::string& error) {
  std::string text;
  if (!ReadFile(file, text, error)) return nullptr;
  std::filesystem::path dir = std::filesystem::path(file).parent_path();
  auto read = [&](const std::string& name, std::string& out, std::string& err) {
    // A name may lead into a subfolder, such as "Lib/Noise.glsl". Two dots anywhere refuse it,
    // even in "a..b.glsl".
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
      return err = "source \"" + name + "\" must be a file beside the shader", false;
    std::string why;
    // Includes pass through this reader too, so their names are relative to the shader file's
    // folder, even when the including source lies in a subfolder.
    if (!ReadFile(dir / name, out, why)) return err = "missing source \"" + name + "\" (" + why + ")", false;
    return true;
  };
  return Parse(text, file, read, error);
}

}  // namespace engine
