/*
 * Plugs the interface into the engine. InstallUI is the way in: it registers the component types
 * and the asset loaders, adds the two systems and hooks the canvas build into the render phase.
 * The field traits above it turn sprites, rectangles and event calls into JSON and back while
 * scene files load, save or get copied. Event calls load in two steps, since a target may not
 * exist until its whole file has been read: the fields are filled at once, and a deferred check
 * then looks for the method on the target.
 */
#include "engine/ui/screen_fit.h"
#include "engine/ui/module.h"

#include <fstream>
#include <iterator>

#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/content/validator.h"
#include "engine/core/log.h"
#include "engine/core/setup.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fields.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/world_raycast.h"

namespace engine {

// ---- Field traits ----

void FieldTraits<Sprite>::Load(Sprite& v, const json& j, LoadContext& ctx) {
  // Cleared first, so null, an empty string and each error below leave no sprite instead of the
  // former one.
  v = {};
  if (j.is_null()) return;
  if (!j.is_string()) return ctx.Error("expected a sprite name, got " + detail::JsonTypeName(j));
  std::string text = j.get<std::string>();
  if (text.empty()) return;
  std::string path, name;
  // "UI/Atlas:coin" gives the path "UI/Atlas" and the name "coin"; a plain "coin" gives the
  // default atlas path.
  Sprite::SplitName(text, path, name);
  auto atlas = ctx.resources().Load<SpriteAtlas>(path);
  if (!atlas) return ctx.Error("no sprite atlas \"" + path + "\" for sprite \"" + text + "\"");
  int index = atlas->IndexOf(name);
  if (index < 0) return ctx.Error("the atlas \"" + path + "\" has no sprite \"" + name + "\"");
  v = Sprite(std::move(atlas), index);
  // The constructor has set the text to the bare entry name. The text as written goes back in, so
  // that Save keeps an atlas path given before the colon.
  v.SetText(text);
}

// A sprite without text is saved as null, which Load reads as no sprite.
json FieldTraits<Sprite>::Save(const Sprite& v) { return v.text().empty() ? json(nullptr) : json(v.text()); }

// On an error the rectangle keeps its former value, unlike a sprite, which is cleared.
void FieldTraits<Rect>::Load(Rect& v, const json& j, LoadContext& ctx) {
  float f[4];
  if (!detail::ReadFloats(j, f, 4)) return ctx.Error("expected [x, y, width, height], got " + detail::JsonTypeName(j));
  v = {f[0], f[1], f[2], f[3]};
}

json FieldTraits<Rect>::Save(const Rect& v) { return json::array({v.x, v.y, v.width, v.height}); }

namespace {

// The order of the tests matters: is_number is also true for whole numbers, so they are picked out
// first. 2 becomes an int and 2.0 a float. An array or an object returns false and leaves the
// argument as it was.
bool ReadArgument(const json& j, UiCallArg& out) {
  if (j.is_boolean()) out = j.get<bool>();
  else if (j.is_number_integer() || j.is_number_unsigned()) out = j.get<int>();
  else if (j.is_number()) out = j.get<float>();
  else if (j.is_string()) out = j.get<std::string>();
  else if (j.is_null()) out = std::monostate{};
  else return false;
  return true;
}

// The inverse of ReadArgument.
json SaveArgument(const UiCallArg& a) {
  return std::visit(
      [](const auto& v) -> json {
        using V = std::decay_t<decltype(v)>;
        // The branch is chosen at compile time for each alternative, because monostate has no
        // conversion to JSON, while the other alternatives convert by themselves.
        if constexpr (std::is_same_v<V, std::monostate>) return nullptr;
        else return v;
      },
      a);
}

// Once the file's objects exist: does the bound method exist where the call points?
void CheckCall(const UiCall& call, LoadContext& ctx) {
  // Runs deferred from Load, when the target reference can be followed. It only reports: the call
  // stays in the event whatever is found here.
  SceneObject* target = call.target.get();
  if (!target) return;  // the reference already reported itself
  TypeRegistry* registry = target->scene().engine().Find<TypeRegistry>();
  // Without a registry there is nothing to check against, so the call is accepted.
  if (!registry) return;
  // With a component named, three things must hold, each with its own message: the type is
  // registered, it has the method, and the target carries a component of that type.
  if (!call.component.empty()) {
    const TypeInfo* type = registry->Find(call.component);
    if (!type) return ctx.Error("\"" + call.component + "\" is not a registered component type");
    if (!type->FindMethod(call.method))
      return ctx.Error(call.component + " has no method \"" + call.method + "\"");
    // IsA lets a derived component stand in for the named one: a call that names Selectable is met
    // by a Button.
    for (auto& c : target->components())
      if (const TypeInfo* t = registry->TypeOf(*c); t && t->IsA(*type)) return;
    return ctx.Error("\"" + target->transform().Path() + "\" has no " + call.component + " for \"" + call.method + "\"");
  }
  // With no component named, one component whose type has the method is enough.
  for (auto& c : target->components())
    if (const TypeInfo* t = registry->TypeOf(*c); t && t->FindMethod(call.method)) return;
  ctx.Error("no component of \"" + target->transform().Path() + "\" has a method \"" + call.method + "\"");
}

}  // namespace

// Errors are reported call by call and reading goes on, so one load shows the mistakes of the
// whole list. A call with an error keeps its place in the list with whatever could be read.
void FieldTraits<UiEvent>::Load(UiEvent& v, const json& j, LoadContext& ctx) {
  v.calls.clear();
  if (j.is_null()) return;
  // A single call may be written without the brackets; it is wrapped into a list of one so that
  // the loop below handles both forms.
  const json list = j.is_object() ? json::array({j}) : j;
  if (!list.is_array()) return ctx.Error("expected a list of calls, got " + detail::JsonTypeName(j));
  v.calls.resize(list.size());  // sized first: deferred references keep element addresses
  for (size_t i = 0; i < list.size(); ++i) {
    const json& c = list[i];
    UiCall& call = v.calls[i];
    // Puts the index into error messages, "[1]" for the second call. Each way out of the loop body
    // has to pop it again, the early continue included.
    ctx.PushLocation("[" + std::to_string(i) + "]");
    if (!c.is_object()) {
      ctx.Error("expected a call {\"target\": …, \"component\": …, \"method\": …}, got " + detail::JsonTypeName(c));
      ctx.PopLocation();
      continue;
    }
    // An unknown key is reported, which catches misspellings, but the rest of the call is still
    // read.
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "argument")
        ctx.Error("unknown key \"" + it.key() + "\" in a call");
    // contains comes first because the list is const, and indexing a const JSON object with an
    // absent key is undefined.
    if (!c.contains("method") || !c["method"].is_string() || c["method"].get<std::string>().empty())
      ctx.Error("a call needs a \"method\" name");
    else call.method = c["method"].get<std::string>();
    if (c.contains("component")) {
      if (c["component"].is_string()) call.component = c["component"].get<std::string>();
      else ctx.Error("\"component\" must be a type name");
    }
    if (c.contains("argument") && !ReadArgument(c["argument"], call.argument))
      ctx.Error("\"argument\" must be a bool, a number or a string");
    if (!c.contains("target")) {
      ctx.Error("a call needs a \"target\": {\"ref\": \"path\"}");
    } else {
      FieldTraits<Ref<SceneObject>>::Load(call.target, c["target"], ctx);
      // The lambda keeps references to the call and the context, so the list must not grow or
      // shrink before the deferred work has run. A call without a method name was reported above
      // and needs no second message.
      if (!call.method.empty()) ctx.Defer([&call, &ctx] { CheckCall(call, ctx); });
    }
    ctx.PopLocation();
  }
}

// Writes a list even for a single call, and an empty list for an event without calls. Load reads
// both.
json FieldTraits<UiEvent>::Save(const UiEvent& v) {
  json out = json::array();
  for (const UiCall& c : v.calls) {
    json o = {{"target", SaveRefPath(c.target.get())}, {"method", c.method}};
    // Component and argument are written only when set, since Load gives an absent key the same
    // meaning as the default.
    if (!c.component.empty()) o["component"] = c.component;
    if (!std::holds_alternative<std::monostate>(c.argument)) o["argument"] = SaveArgument(c.argument);
    out.push_back(std::move(o));
  }
  return out;
}

// Method, component and argument are copied as they are. The targets go through MapObject, which
// lets the context choose the object that the copied call points to.
void FieldTraits<UiEvent>::Copy(const UiEvent& from, UiEvent& to, CopyContext& ctx) {
  to.calls = from.calls;
  for (size_t i = 0; i < to.calls.size(); ++i) to.calls[i].target = ctx.MapObject(from.calls[i].target.get());
}

// ---- Install ----

namespace {

// The strings are the names used in content files and in event calls, independent of the C++ names
// beside them: changing a string breaks the files that use it, while renaming a member does not.
// Base types come before the types that inherit them, as Graphic before Image, Shadow before
// Outline and Selectable before Button. A method has to be listed with Method before CheckCall can
// find it.
void RegisterTypes(TypeRegistry& r) {
  RegisterScreenFit(r);
  r.Register<RectTransform>()
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
  r.Register<Canvas>()
      .Field("renderMode", &Canvas::renderMode)
      .Field("worldCamera", &Canvas::worldCamera)
      .Field("cameraName", &Canvas::cameraName)
      .Field("planeDistance", &Canvas::planeDistance)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("overrideSorting", &Canvas::overrideSorting);
  r.Register<CanvasScaler>()
      .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
      .Field("scaleFactor", &CanvasScaler::scaleFactor);
  r.Register<CanvasGroup>()
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  r.Register<Graphic>()
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget)
      .Field("material", &Graphic::material);
  r.Register<Image>()
      .Inherits<Graphic>(r)
      .Field("sprite", &Image::sprite)
      .Field("imageType", &Image::imageType)
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("fillCenter", &Image::fillCenter)
      .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillAmount", &Image::fillAmount)
      .Field("fillClockwise", &Image::fillClockwise)
      .Method("SetNativeSize", &Image::SetNativeSize);
  r.Register<RawImage>()
      .Inherits<Graphic>(r)
      .Field("texture", &RawImage::texture)
      .Field("renderTexture", &RawImage::renderTexture)
      .Field("uvRect", &RawImage::uvRect);
  r.Register<Text>()
      .Inherits<Graphic>(r)
      .Field("text", &Text::text)
      .Field("font", &Text::font)
      .Field("boldFont", &Text::boldFont)
      .Field("fontStyle", &Text::fontStyle)
      .Field("fontSize", &Text::fontSize)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("alignment", &Text::alignment)
      .Field("horizontalOverflow", &Text::horizontalOverflow)
      .Field("verticalOverflow", &Text::verticalOverflow)
      .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
      .Field("resizeTextMinSize", &Text::resizeTextMinSize)
      .Field("resizeTextMaxSize", &Text::resizeTextMaxSize)
      .Field("richText", &Text::richText)
      .Method("SetText", &Text::SetText);
  r.Register<Shadow>()
      .Field("effectColor", &Shadow::effectColor)
      .Field("effectDistance", &Shadow::effectDistance)
      .Field("useGraphicAlpha", &Shadow::useGraphicAlpha);
  r.Register<Outline>().Inherits<Shadow>(r);
  r.Register<Mask>().Field("showMaskGraphic", &Mask::showMaskGraphic);
  r.Register<RectMask2D>();
  r.Register<Selectable>()
      .Field("interactable", &Selectable::interactable)
      .Field("transition", &Selectable::transition)
      .Field("colors", &Selectable::colors)
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Field("pressedScale", &Selectable::pressedScale);
  r.Register<Button>().Inherits<Selectable>(r).Field("onClick", &Button::onClick);
}

// The loader functions run later, whenever an asset is asked for. The atlas loader holds the
// engine by reference, so the engine must outlive the loader.
void RegisterLoaders(Engine& engine, Resources& resources) {
  // After the content module's JsonAsset, so the validator lists UI/Atlas.json as data and
  // the atlas check below reads it as an atlas.
  resources.RegisterLoader<SpriteAtlas>({".json"}, [&engine](const fs::path& file, Resources&, std::string& error) {
    std::string text;
    if (!ReadFile(file, text, error)) return std::shared_ptr<SpriteAtlas>();
    auto atlas = SpriteAtlas::Parse(text, file.string(), error);
    // On a GPU the image is decoded beside the rest of start-up; headless it never is.
    auto* rs = engine.Find<RenderSystem>();
    // The render system is looked up on each load rather than at registration, and may be absent.
    // Without a prefetch the image is read when the texture is first asked for.
    if (atlas && rs && rs->drawing() && !rs->headless()) atlas->Prefetch();
    return atlas;
  });
  resources.RegisterLoader<Font>({".ttf"}, [](const fs::path& file, Resources&, std::string& error) {
    std::string text;
    if (!ReadFile(file, text, error)) return std::shared_ptr<Font>();
    // The string serves only as a byte buffer here; its bytes are copied unchanged into the vector
    // the font is made from.
    return Font::FromBytes(std::vector<uint8_t>(text.begin(), text.end()), file.string(), error);
  });
}

// The default atlas is read as an atlas (its sprites' names are checked where they are used).
void CheckAtlas(Engine& engine, std::vector<std::string>& errors) {
  // Adds a message for each problem found instead of stopping at the first bad page.
  Resources& resources = engine.Get<Resources>();
  auto file = resources.FileOf<SpriteAtlas>(SpriteAtlas::kDefaultPath);
  if (!file) return;  // content without an interface atlas
  std::string text, error;
  if (!ReadFile(*file, text, error)) {
    errors.push_back(file->string() + ": " + error);
    return;
  }
  // Parse itself finds a missing image file or a sprite outside its page. What remains for the
  // loop is whether each image can be decoded and has the size the index gives.
  auto atlas = SpriteAtlas::Parse(text, file->string(), error);
  if (!atlas) {
    errors.push_back(file->string() + ": " + error);
    return;
  }
  for (int page = 0; page < atlas->pageCount(); ++page) {
    const std::string& imageFile = atlas->imageFile(page);
    // The size has to agree because sprite uvs are divided by the size in the index: with 1024 in
    // the index and an image 512 wide, a sprite at x 256 would start at texel 128.
    const Vec2 size = atlas->pageSize(page);
    auto image = Texture::LoadImage(imageFile, error, false);
    if (!image) errors.push_back(imageFile + ": " + error);
    else if (image->width() != int(size.x) || image->height() != int(size.y))
      errors.push_back(imageFile + ": the image is " + std::to_string(image->width()) + "x" +
                       std::to_string(image->height()) + ", its index says " + std::to_string(int(size.x)) + "x" +
                       std::to_string(int(size.y)));
  }
}

}  // namespace

// Get is used for what must already be installed, the type registry and the resources; Find is
// used for the validator, which may be absent.
void InstallUI(Engine& engine, const EngineSetup&) {
  RegisterTypes(engine.Get<TypeRegistry>());
  RegisterLoaders(engine, engine.Get<Resources>());
  // The engine keeps both systems, and the references are passed on: the render callback below
  // captures ui, and the world raycaster is installed on events, which therefore has to be added
  // first.
  UiSystem& ui = engine.Add<UiSystem>(engine);
  EventSystem& events = engine.Add<EventSystem>(engine);
  InstallWorldRaycaster(engine, events);
  // Before the renderer draws the cameras.
  engine.scheduler().On(Phase::Render, [&ui] { ui.BuildAll(); }, -100);
  if (Validator* v = engine.Find<Validator>()) v->AddRule("ui atlas", CheckAtlas);
}

}  // namespace engine
