/*
 * Connects rendering to the rest of the engine. InstallRender adds the settings and the
 * RenderSystem, then registers file loaders with Resources, component fields with the
 * TypeRegistry, a shader rule with the Validator and a frame callback with the scheduler. The
 * loaders turn a file into an object, or return null with a reason in the error string. Render
 * textures can be asked for as two types, and the loader for the narrower type goes through the
 * general one so that both lead to the same object.
 */
#include "engine/render/module.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/content/validator.h"
#include "engine/core/engine.h"
#include "engine/core/setup.h"
#include "engine/render/effects.h"
#include "engine/render/environment.h"
#include "engine/render/field_of_vision.h"
#include "engine/render/image_effects.h"
#include "engine/render/outline.h"
#include "engine/render/render_fields.h"
#include "engine/render/render_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/line_renderer.h"

namespace engine {

namespace {

// The resource path of a file under one of the roots, without its extension.
std::string ResourcePathOf(const fs::path& file, const Resources& resources, std::string_view ext) {
  // The first root that contains the file wins. With root /data, the file
  // /data/Textures/Map.rendertexture.json becomes Textures/Map.
  for (const fs::path& root : resources.roots()) {
    std::error_code ec;
    // Both sides are made canonical first, because lexically_relative compares only the path text
    // and would be misled by links or dot segments.
    fs::path rel = fs::weakly_canonical(file, ec).lexically_relative(fs::weakly_canonical(root, ec));
    // An empty result means no relative path exists, and a leading \"..\" means the file lies
    // outside this root.
    if (rel.empty() || *rel.begin() == "..") continue;
    std::string s = rel.generic_string();
    // Cuts the whole compound suffix; the path's own extension would be just .json.
    if (s.ends_with(ext)) s.resize(s.size() - ext.size());
    return s;
  }
  // An empty string tells the caller that no root holds the file.
  return {};
}

std::shared_ptr<RenderTexture> ParseRenderTexture(const fs::path& file, std::string& error) {
  std::string text;
  if (!ReadFile(file, text, error)) return nullptr;
  // With exceptions switched off, bad JSON comes back as a discarded value, which the next line
  // turns into an error message.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return error = "a render texture must be a JSON object", nullptr;
  // Used for the keys a file leaves out, so an empty object gives a 256 by 256 texture with depth
  // 24.
  int w = 256, h = 256, depth = 24;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const auto& v = it.value();
    if (k == "width" || k == "height" || k == "depth") {
      // The type test has to come first, since get<int> throws on a string. A value such as 256.0
      // is refused too, because JSON reads it as a float.
      if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 8192)
        return error = "\"" + k + "\" must be an integer 0..8192", nullptr;
      (k == "width" ? w : k == "height" ? h : depth) = v.get<int>();
    } else if (k != "filter" && k != "wrap") {
      // Unknown keys are errors, so a misspelt \"widht\" is reported rather than quietly leaving
      // the default. The keys filter and wrap pass here and are read once the texture exists.
      return error = "unknown key \"" + k + "\"", nullptr;
    }
  }
  // The shared range above admits 0 because it is a valid depth; the two sizes need this stricter
  // limit.
  if (w < 1 || h < 1) return error = "width and height must be at least 1", nullptr;
  if (depth != 0 && depth != 16 && depth != 24) return error = "\"depth\" must be 0, 16 or 24", nullptr;
  auto rt = std::make_shared<RenderTexture>(w, h, depth);
  if (j.contains("filter")) {
    // Compares against a JSON string, so a number or a different capitalisation ends in the error
    // branch as well.
    if (j["filter"] == "Point") rt->filter = FilterMode::Point;
    else if (j["filter"] == "Bilinear") rt->filter = FilterMode::Bilinear;
    else return error = "\"filter\" must be Point or Bilinear", nullptr;
  }
  if (j.contains("wrap")) {
    if (j["wrap"] == "Clamp") rt->wrap = WrapMode::Clamp;
    else if (j["wrap"] == "Repeat") rt->wrap = WrapMode::Repeat;
    else return error = "\"wrap\" must be Clamp or Repeat", nullptr;
  }
  return rt;
}

// Texture import settings beside a PNG: "Textures/Crate.texture.json" {"filter", "wrap", "mipmaps", "keepPixels"}.
bool ApplyImportSettings(const fs::path& png, Texture& t, std::string& error) {
  fs::path side = png;
  // Replaces only the last extension, so Crate.png and Crate.jpg would both look for
  // Crate.texture.json.
  side.replace_extension(".texture.json");
  std::error_code ec;
  // Having no settings file is the normal case and counts as success, with the texture's own
  // defaults kept.
  if (!fs::is_regular_file(side, ec)) return true;
  std::string text;
  if (!ReadFile(side, text, error)) return false;
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return error = side.string() + ": not a JSON object", false;
  // Settings are applied one at a time, so those before a bad one have already changed t when this
  // returns false. The loader then discards the texture, and the half-applied state goes with it.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const auto& v = it.value();
    // Key and value are tested together, so a known key with a wrong value falls through to the
    // same error as an unknown key.
    if (it.key() == "filter" && (v == "Point" || v == "Bilinear")) t.filter = v == "Point" ? FilterMode::Point : FilterMode::Bilinear;
    else if (it.key() == "wrap" && (v == "Clamp" || v == "Repeat")) t.wrap = v == "Repeat" ? WrapMode::Repeat : WrapMode::Clamp;
    else if (it.key() == "mipmaps" && v.is_boolean()) t.mipmaps = v.get<bool>();
    else if (it.key() == "keepPixels" && v.is_boolean()) t.keepPixels = v.get<bool>();
    else return error = side.string() + ": bad setting \"" + it.key() + "\"", false;
  }
  return true;
}

void RegisterLoaders(Resources& resources) {
  resources.RegisterLoader<Texture>(
      {".png", ".jpg", ".rendertexture.json"},
      [](const fs::path& file, Resources&, std::string& error) -> std::shared_ptr<Texture> {
        // Tests the end of the full name, since the path's extension is only .json. The result is
        // returned as a Texture, which RenderTexture derives from.
        if (file.string().ends_with(".rendertexture.json")) return ParseRenderTexture(file, error);
        auto t = Texture::LoadImage(file.string(), error);
        // A faulty settings file fails the whole load, although the image itself was read.
        if (t && !ApplyImportSettings(file, *t, error)) return nullptr;
        return t;
      });
  // A render texture is the same object whether a camera asks for it as a RenderTexture or a
  // material as a Texture.
  resources.RegisterLoader<RenderTexture>(
      {".rendertexture.json"}, [](const fs::path& file, Resources& r, std::string& error) -> std::shared_ptr<RenderTexture> {
        // Turns the file back into a resource path so that it can be requested again as a Texture,
        // whose loader does the parsing. That loader must not ask for a RenderTexture in return,
        // or the two would call each other without end.
        std::string path = ResourcePathOf(file, r, ".rendertexture.json");
        auto shared = path.empty() ? nullptr : std::dynamic_pointer_cast<RenderTexture>(r.Load<Texture>(path));
        if (shared) return shared;
        // Reached when the file is under no root, or when loading it as a Texture gave no
        // RenderTexture; the object made here is then separate.
        return ParseRenderTexture(file, error);
      });
  resources.RegisterLoader<Shader>({".shader.json"},
                                   [](const fs::path& file, Resources&, std::string& error) {
                                     return Shader::Load(file.string(), error);
                                   });
  resources.RegisterLoader<Material>({".material.json"},
                                     [](const fs::path& file, Resources& r, std::string& error) -> std::shared_ptr<Material> {
                                       // Material::Parse takes text rather than a file name,
                                       // unlike Shader::Load, so the file is read here first.
                                       std::string text;
                                       if (!ReadFile(file, text, error)) return nullptr;
                                       return Material::Parse(text, r, error);
                                     });
}

// The strings are the names under which the registry knows the fields and methods. They are
// separate from the C++ names: renaming a member leaves its string alone, while editing a string
// changes the name that others must use.
void RegisterTypes(TypeRegistry& r) {
  FieldOfVisionRenderer::Register(r);
  RegisterOutlineEffects(r);
  RegisterImageEffects(r);
  r.Register<Camera>()
      .Field("orthographic", &Camera::orthographic)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("depth", &Camera::depth)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("targetTexture", &Camera::targetTexture)
      .Field("rect", &Camera::rect)
      .Method("Render", &Camera::Render);
  r.Register<Light>()
      .Field("type", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("cullingMask", &Light::cullingMask)
      .Field("shadows", &Light::shadows)
      .Field("shadowStrength", &Light::shadowStrength)
      .Field("shadowBias", &Light::shadowBias);
  // Only the inputs of the built shape are registered, not the mesh itself. sharedMesh reads them
  // when it builds, so they need to be set before the first draw or bounds request.
  r.Register<MeshFilter>()
      .Field("shape", &MeshFilter::shape)
      .Field("size", &MeshFilter::size)
      .Field("color", &MeshFilter::color)
      .Field("segments", &MeshFilter::segments);
  // The names inside each part come from PrimitivePart::Reflect, so a new part field has to be
  // added there, and in PrimitivePartsKey if it affects the bake.
  r.Register<PrimitiveModel>().Field("parts", &PrimitiveModel::parts).Field("segments", &PrimitiveModel::segments);
  r.Register<MeshRenderer>()
      .Field("materials", &MeshRenderer::materials)
      .Field("castShadows", &MeshRenderer::castShadows)
      .Field("receiveShadows", &MeshRenderer::receiveShadows)
      .Field("sortingOrder", &MeshRenderer::sortingOrder);
  // The order of bones matters, because each part refers to its bone by index.
  r.Register<SkinnedMeshRenderer>()
      .Field("bones", &SkinnedMeshRenderer::bones)
      .Field("rootBone", &SkinnedMeshRenderer::rootBone)
      .Field("parts", &SkinnedMeshRenderer::parts)
      .Field("segments", &SkinnedMeshRenderer::segments)
      .Field("materials", &SkinnedMeshRenderer::materials)
      .Field("castShadows", &SkinnedMeshRenderer::castShadows)
      .Field("receiveShadows", &SkinnedMeshRenderer::receiveShadows);
  r.Register<LineRenderer>()
      .Field("positions", &LineRenderer::positions)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("loop", &LineRenderer::loop)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("widthCurve", &LineRenderer::widthCurve)
      .Field("widthMultiplier", &LineRenderer::widthMultiplier)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor)
      .Field("material", &LineRenderer::material)
      .Field("sortingOrder", &LineRenderer::sortingOrder);
  r.Register<TrailRenderer>()
      .Field("time", &TrailRenderer::time)
      .Field("startWidth", &TrailRenderer::startWidth)
      .Field("endWidth", &TrailRenderer::endWidth)
      .Field("widthCurve", &TrailRenderer::widthCurve)
      .Field("widthMultiplier", &TrailRenderer::widthMultiplier)
      .Field("startColor", &TrailRenderer::startColor)
      .Field("endColor", &TrailRenderer::endColor)
      .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
      .Field("emitting", &TrailRenderer::emitting)
      .Field("material", &TrailRenderer::material)
      .Field("sortingOrder", &TrailRenderer::sortingOrder)
      .Method("Clear", &TrailRenderer::Clear);
  // The casts on Play and Clear name the exact signature taking a bool, which is how one overload
  // is picked when taking a member's address. The name \"Stop\" is bound to StopFromMessage, so a
  // call by name goes there and not to a method called Stop.
  r.Register<ParticleSystem>()
      .Field("duration", &ParticleSystem::duration)
      .Field("looping", &ParticleSystem::looping)
      .Field("prewarm", &ParticleSystem::prewarm)
      .Field("startDelay", &ParticleSystem::startDelay)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startRotation", &ParticleSystem::startRotation)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("simulationSpace", &ParticleSystem::simulationSpace)
      .Field("simulationSpeed", &ParticleSystem::simulationSpeed)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("autoRandomSeed", &ParticleSystem::autoRandomSeed)
      .Field("randomSeed", &ParticleSystem::randomSeed)
      .Field("emission", &ParticleSystem::emission)
      .Field("shape", &ParticleSystem::shape)
      .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
      .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
      .Field("material", &ParticleSystem::material)
      .Field("sortingOrder", &ParticleSystem::sortingOrder)
      .Field("sortMode", &ParticleSystem::sortMode)
      .Method("Play", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Play))
      .Method("Stop", &ParticleSystem::StopFromMessage)
      .Method("Clear", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Clear));
  r.Register<RenderEnvironment>()
      .Field("ambientLight", &RenderEnvironment::ambientLight)
      .Field("fog", &RenderEnvironment::fog)
      .Field("fogColor", &RenderEnvironment::fogColor)
      .Field("fogStartDistance", &RenderEnvironment::fogStartDistance)
      .Field("fogEndDistance", &RenderEnvironment::fogEndDistance)
      .Field("skyTopColor", &RenderEnvironment::skyTopColor)
      .Field("skyHorizonColor", &RenderEnvironment::skyHorizonColor)
      .Field("skyBottomColor", &RenderEnvironment::skyBottomColor);
  r.Register<Vignette>()
      .Field("intensity", &Vignette::intensity)
      .Field("smoothness", &Vignette::smoothness)
      .Field("color", &Vignette::color)
      .Field("saturation", &Vignette::saturation)
      .Field("contrast", &Vignette::contrast)
      .Field("brightness", &Vignette::brightness)
      .Field("tint", &Vignette::tint);
}

// Shader files parse and name existing sources (the loader checks that); here the sources are
// also checked for what the back end needs, since headless runs cannot compile GLSL.
void CheckShaders(Engine& engine, std::vector<std::string>& errors) {
  // Goes through every listed shader and adds to errors without stopping, so one run reports the
  // problems of all of them.
  Resources& res = engine.Get<Resources>();
  for (const auto& entry : res.List()) {
    if (entry.kind != Shader::kAssetName) continue;
    std::string error;
    // Loads straight from the file instead of asking Resources for the shader. The local error is
    // dropped on failure.
    auto shader = Shader::Load(entry.file.string(), error);
    if (!shader) continue;  // already reported by the file check
    for (const ShaderPass& p : shader->passes) {
      // Prefix naming the file and pass. A pass can add several messages, one for each test it
      // fails.
      auto where = entry.file.string() + " pass " + p.name + ": ";
      // These tests search the source text and do not parse GLSL, so spelling and spacing count:
      // \"out vec4\" is matched with exactly one space.
      if (p.vertexSource.find("#version") != std::string::npos || p.fragmentSource.find("#version") != std::string::npos)
        errors.push_back(where + "sources must not have a #version line (the back end adds it)");
      if (p.vertexSource.find("gl_Position") == std::string::npos)
        errors.push_back(where + p.vertexFile + " never writes gl_Position");
      if (p.fragmentSource.find("out vec4") == std::string::npos)
        errors.push_back(where + p.fragmentFile + " declares no `out vec4` colour");
      if (p.vertexSource.find("a_position") == std::string::npos)
        errors.push_back(where + p.vertexFile + " does not read a_position");
    }
  }
}

}  // namespace

// Resources, TypeRegistry and Validator are fetched here, not added, so they are expected to be in
// the engine before this call.
void InstallRender(Engine& engine, const EngineSetup& setup) {
  engine.Add<RenderSettings>();
  engine.Add<QualitySettings>();
  RenderSystem& rs = engine.Add<RenderSystem>(engine, setup.headless);
  // Drawing is off only when the system is headless and drawHeadless is not set; a headless run
  // with drawHeadless still draws.
  rs.SetDrawing(!rs.headless() || setup.drawHeadless);
  RegisterLoaders(engine.Get<Resources>());
  RegisterTypes(engine.Get<TypeRegistry>());
  engine.Get<Validator>().AddRule("Shaders", CheckShaders);
  // Nothing is drawn during installation; the scheduler runs this in its Render phase. The
  // callback holds a reference to the system, which therefore has to outlive it.
  engine.scheduler().On(Phase::Render, [&rs] { rs.RenderFrame(); });
}

}  // namespace engine
