#pragma once
// TrueType fonts (.ttf resources, e.g. "Fonts/DejaVuSans") and the text layout that Text uses.
// Text is drawn from glyphs rasterised at the exact screen pixel size (font size in reference
// units × canvas scale), so it stays crisp at any screen size; glyphs live in one shared
// GlyphAtlas texture.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Texture;

class Font {
 public:
  static constexpr std::string_view kAssetName = "Font";

  // Reads a TrueType file's bytes; null with a reason when they are not a usable font.
  static std::shared_ptr<Font> FromBytes(std::vector<uint8_t> bytes, std::string file, std::string& error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& file() const { return file_; }

  // Vertical metrics in pixels at a font size (the em square in pixels); descent is negative.
  struct Metrics {
    float ascent = 0, descent = 0, lineGap = 0;
    float lineHeight() const { return ascent - descent + lineGap; }
  };
  Metrics MetricsAt(float pixelSize) const;
  // Pen advance and kerning in pixels. Codepoints the font lacks use its missing glyph.
  float Advance(uint32_t codepoint, float pixelSize) const;
  float Kerning(uint32_t left, uint32_t right, float pixelSize) const;
  bool HasGlyph(uint32_t codepoint) const;
  int GlyphIndex(uint32_t codepoint) const;

  // A glyph's coverage bitmap at a pixel size; x0/y0 place its top-left from the pen on the
  // baseline (y down, as rasterisers count). Empty for blank glyphs such as the space.
  struct Bitmap {
    int width = 0, height = 0;
    int x0 = 0, y0 = 0;
    std::vector<uint8_t> coverage;
  };
  Bitmap Rasterize(int glyphIndex, float pixelSize) const;

 private:
  Font() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string file_;
  struct Cached {
    int glyph;
    int advance;  // font units
  };
  const Cached& Lookup(uint32_t codepoint) const;
  mutable std::unordered_map<uint32_t, Cached> cache_;
  mutable std::unordered_map<uint64_t, int> kerning_;  // glyph pair → font units
};

// One texture holding every glyph drawn so far, keyed by font, pixel size and glyph. An Alpha8
// texture (one byte a pixel) of the coverage, sampled as white with that alpha, so the UI shader
// draws text like any tinted image.
class GlyphAtlas {
 public:
  explicit GlyphAtlas(int size = 1024, int maxSize = 2048);
  ~GlyphAtlas();

  struct Glyph {
    Vec4 uv{0, 0, 0, 0};  // bottom-left xy, top-right zw
    int width = 0, height = 0;
    int x0 = 0, y0 = 0;   // as Font::Bitmap
  };
  // The glyph, rasterised and placed on first use. Null only for an impossible glyph.
  const Glyph* Get(const Font& font, int glyphIndex, int pixelSize);
  // Uploads this frame's new glyphs.
  void Flush();
  // Made on first use: an engine that draws no text holds no glyph pixels.
  const std::shared_ptr<Texture>& texture() const;
  // Moves on whenever the atlas was cleared to make room (cached geometry is stale then).
  uint64_t generation() const { return generation_; }
  size_t glyphCount() const { return glyphs_.size(); }

 private:
  struct Key {
    const Font* font;
    int glyph;
    int size;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  bool Place(int w, int h, int& x, int& y);
  void Reset(int size);

  mutable std::shared_ptr<Texture> texture_;
  int size_, maxSize_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  bool dirty_ = false;
  uint64_t generation_ = 1;
  std::unordered_map<Key, Glyph, KeyHash> glyphs_;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold };

struct TextSettings {
  const Font* font = nullptr;
  const Font* boldFont = nullptr;  // for Bold and <b>; the regular font when null
  float pixelSize = 32;
  float lineSpacing = 1;           // multiplies the font's line height
  TextAnchor anchor = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  FontStyle style = FontStyle::Normal;
  bool richText = true;            // <color=#rrggbb[aa]>…</color>, <b>…</b>
  Color color = Color::White();
  Vec2 box{100, 100};              // the area to fill, in pixels
};

struct LaidOutGlyph {
  const Font* font = nullptr;
  uint32_t codepoint = 0;
  int glyphIndex = 0;
  Vec2 pen{0, 0};  // on the baseline, pixels from the box's bottom-left
  Color color;
  int line = 0;
};

struct LaidOutLine {
  size_t first = 0, count = 0;  // glyphs
  float width = 0;              // pen advance of the line, trailing spaces excluded
  float x = 0;                  // left of the line after alignment
  float baseline = 0;
  std::string text;             // what the line shows, as UTF-8 (tags removed)
};

struct TextLayout {
  std::vector<LaidOutGlyph> glyphs;  // printable glyphs only (spaces are left out)
  std::vector<LaidOutLine> lines;
  float width = 0, height = 0;       // of the whole block: widest line, lines × line step
  bool fits = true;                  // every line fits the box without breaking a word
  int truncatedLines = 0;            // lines dropped by VerticalWrapMode::Truncate
};

// Lays out UTF-8 text in the box. Lines break at '\n', and, when wrapping, at spaces (or
// inside a word too long for a line). With Truncate, lines below the box are dropped, though
// the first line always stays.
TextLayout LayoutText(std::string_view text, const TextSettings& settings);

// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace engine
