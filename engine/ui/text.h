#pragma once
// Text: a string drawn in the rectangle with a TrueType font. The size is in reference units;
// glyphs are rasterised at the real screen pixel size, so text is sharp on every screen.
//
//   {"type": "Text", "text": "PLAY", "font": "Fonts/DejaVuSans", "fontStyle": "Bold",
//    "fontSize": 48, "alignment": "MiddleCenter", "color": "#ffffff",
//    "horizontalOverflow": "Wrap", "verticalOverflow": "Truncate", "lineSpacing": 1,
//    "resizeTextForBestFit": true, "resizeTextMinSize": 20, "resizeTextMaxSize": 48}
//
// Bold uses boldFont, else the font file named like the regular one with "-Bold"
// ("Fonts/DejaVuSans-Bold"). Rich text: <color=#ff0000>…</color>, <b>…</b>.

#include <memory>
#include <string>

#include "engine/content/asset.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Text : public Graphic {
  LOCKUP_COMPONENT(Text)
 public:
  static constexpr std::string_view kDefaultFont = "Fonts/DejaVuSans";

  std::string text;
  Asset<Font> font;      // null: Fonts/DejaVuSans
  Asset<Font> boldFont;  // null: the font's "-Bold" sibling
  FontStyle fontStyle = FontStyle::Normal;
  int fontSize = 32;     // reference units
  float lineSpacing = 1;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool resizeTextForBestFit = false;  // shrink (down to the minimum) until the text fits
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  bool richText = true;

  void SetText(const std::string& value) { text = value; }

  // The fonts in use (loaded on demand; null when none can be found).
  const Font* regularFont();
  const Font* activeBoldFont();

  // Lays the text out for a screen scale (pixels per reference unit) without drawing it.
  // Sizes in the result are in pixels.
  TextLayout Layout(float pixelsPerUnit);
  // The size it would need unwrapped (width) and wrapped to its width (height), reference units.
  float preferredWidth(float pixelsPerUnit = 1);
  float preferredHeight(float pixelsPerUnit = 1);
  // The font size the last build used (differs from fontSize with best fit), reference units.
  float usedFontSize() const { return usedSize_; }

  const Texture* mainTexture() const override;
  void PopulateMesh(VertexHelper& vh, const MeshContext& ctx) override;

 private:
  TextSettings Settings(float pixelsPerUnit, float size);
  // Everything the built geometry depends on; unchanged inputs reuse last frame's geometry.
  struct BuildKey {
    std::string text;
    const Font* regular = nullptr;
    const Font* bold = nullptr;
    int fontSize = 0, minSize = 0, maxSize = 0;
    FontStyle style = FontStyle::Normal;
    float lineSpacing = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontal = HorizontalWrapMode::Wrap;
    VerticalWrapMode vertical = VerticalWrapMode::Truncate;
    bool bestFit = false, rich = false;
    Color color;
    Rect rect;
    Vec2 origin{0, 0};
    float ppu = 0;
    uint64_t generation = 0;
    bool operator==(const BuildKey&) const = default;
  };
  BuildKey built_;
  std::vector<UiVertex> builtVertices_;
  std::vector<uint32_t> builtIndices_;
  std::shared_ptr<Font> regular_, bold_;
  std::string regularPath_, boldPath_;
  bool boldMissing_ = false;
  float usedSize_ = 0;
};

}  // namespace engine
