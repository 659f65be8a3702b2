#pragma once
// How the interface's own field types read from content: sprites by name, event bindings,
// rectangles, and the names of the interface enums. Included where fields are registered.

#include "engine/content/field_traits.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_event.h"

namespace engine {

template <> struct EnumNames<RenderMode> {
  static constexpr std::array<std::string_view, 3> kNames{"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
};
template <> struct EnumNames<ScaleMode> {
  static constexpr std::array<std::string_view, 2> kNames{"ConstantPixelSize", "ScaleWithScreenSize"};
};
template <> struct EnumNames<ScreenMatchMode> {
  static constexpr std::array<std::string_view, 3> kNames{"MatchWidthOrHeight", "Expand", "Shrink"};
};
template <> struct EnumNames<ImageType> {
  static constexpr std::array<std::string_view, 3> kNames{"Simple", "Sliced", "Filled"};
};
template <> struct EnumNames<FillMethod> {
  static constexpr std::array<std::string_view, 3> kNames{"Horizontal", "Vertical", "Radial360"};
};
template <> struct EnumNames<TextAnchor> {
  static constexpr std::array<std::string_view, 9> kNames{"UpperLeft", "UpperCenter", "UpperRight",
                                                          "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                          "LowerLeft", "LowerCenter", "LowerRight"};
};
template <> struct EnumNames<HorizontalWrapMode> {
  static constexpr std::array<std::string_view, 2> kNames{"Wrap", "Overflow"};
};
template <> struct EnumNames<VerticalWrapMode> {
  static constexpr std::array<std::string_view, 2> kNames{"Truncate", "Overflow"};
};
template <> struct EnumNames<FontStyle> {
  static constexpr std::array<std::string_view, 2> kNames{"Normal", "Bold"};
};
template <> struct EnumNames<Transition> {
  static constexpr std::array<std::string_view, 2> kNames{"None", "ColorTint"};
};

// A sprite: "coin" (in the default atlas UI/Atlas) or "UI/Atlas:coin"; null or "" for none.
// A name the atlas lacks is a content error.
template <>
struct FieldTraits<Sprite> : PlainCopy<Sprite> {
  static constexpr FieldKind kKind = FieldKind::Resource;
  static std::string Detail() { return "Sprite"; }
  static void Load(Sprite& v, const json& j, LoadContext& ctx);
  static json Save(const Sprite& v);
};

// [x, y, width, height].
template <>
struct FieldTraits<Rect> : PlainCopy<Rect> {
  static constexpr FieldKind kKind = FieldKind::Vec4;
  static std::string Detail() { return "Rect"; }
  static void Load(Rect& v, const json& j, LoadContext& ctx);
  static json Save(const Rect& v);
};

// A list of bound calls (see ui_event.h). Each is checked once the file's objects exist: the
// target resolves, the component type is registered, has the method, and is on the target.
template <>
struct FieldTraits<UiEvent> {
  static constexpr FieldKind kKind = FieldKind::List;
  static std::string Detail() { return "UiCall"; }
  static void Load(UiEvent& v, const json& j, LoadContext& ctx);
  static json Save(const UiEvent& v);
  static void Copy(const UiEvent& from, UiEvent& to, CopyContext& ctx);
};

}  // namespace engine
