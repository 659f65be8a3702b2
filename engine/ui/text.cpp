/*
 * Turns a string into textured quads, one per visible glyph. The chosen fonts and the fields go
 * into Settings, LayoutText places the glyphs, and PopulateMesh fetches their bitmaps from the
 * UiSystem's shared atlas. The finished geometry is kept beside a key of its inputs, so a request
 * with an equal key just copies it out. Layout also leaves the size it used in usedSize_, which
 * PopulateMesh reads straight afterwards.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

// An assigned font wins; otherwise the default is loaded on first need and held in regular_. After
// a failed load the next call tries again, while a non-empty regularPath_ keeps the error from
// being logged twice.
const Font* Text::regularFont() {
  if (font) return font.get();
  if (!regular_) {
    if (Resources* r = engine().Find<Resources>()) regular_ = r->Load<Font>(kDefaultFont);
    if (!regular_ && regularPath_.empty()) {
      log::Error("Text '", object().transform().Path(), "': no font, and the default ", kDefaultFont, " is missing");
      regularPath_ = kDefaultFont;  // logged once
    }
  }
  return regular_.get();
}

// boldPath_ remembers the base name last tried, whether or not it loaded, so a missing bold file
// costs one load and one warning until the base name changes. For "Fonts/DejaVuSans" the name
// tried is "Fonts/DejaVuSans-Bold".
const Font* Text::activeBoldFont() {
  if (boldFont) return boldFont.get();
  const std::string base = font ? font.path : std::string(kDefaultFont);
  if (boldPath_ != base) {
    boldPath_ = base;
    bold_.reset();
    boldMissing_ = false;
    if (Resources* r = engine().Find<Resources>()) bold_ = r->Load<Font>(base + "-Bold");
    if (!bold_) {
      boldMissing_ = true;
      log::Warn("Text '", object().transform().Path(), "': no bold font ", base, "-Bold; bold text uses the regular one");
    }
  }
  return bold_ ? bold_.get() : regularFont();
}

TextSettings Text::Settings(float ppu, float size) {
  TextSettings s;
  s.font = regularFont();
  // Bold is looked up when the style or a tag asks for it, so plain text neither loads a bold file
  // nor warns about one.
  s.boldFont = (fontStyle == FontStyle::Bold || (richText && text.find("<b>") != std::string::npos)) ? activeBoldFont()
                                                                                                      : nullptr;
  // Whole pixels, at least 1: size 15 at 1.5 pixels per unit is 22.5 and becomes 23.
  s.pixelSize = std::max(1.0f, std::round(size * ppu));
  s.lineSpacing = lineSpacing;
  s.anchor = alignment;
  s.horizontalOverflow = horizontalOverflow;
  s.verticalOverflow = verticalOverflow;
  s.style = fontStyle;
  s.richText = richText;
  s.color = color;
  RectTransform* rt = rectTransform();
  Vec2 box = rt ? rt->rect().size() : Vec2(0, 0);
  s.box = {std::max(0.0f, box.x) * ppu, std::max(0.0f, box.y) * ppu};
  return s;
}

TextLayout Text::Layout(float ppu) {
  if (ppu <= 0) ppu = 1;
  float size = float(fontSize);
  if (resizeTextForBestFit && regularFont()) {
    // The largest whole size in [min, max] that fits; the minimum when none does.
    int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize)), hi = std::max(lo, resizeTextMaxSize);
    int best = lo;
    // Binary search, which relies on smaller sizes fitting whenever a larger one does. With 10 to
    // 40 it tries 25; if that fits it goes on with 26 to 40, else with 10 to 24.
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      if (LayoutText(text, Settings(ppu, float(mid))).fits) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    size = float(best);
  }
  usedSize_ = size;
  return LayoutText(text, Settings(ppu, size));
}

// Measured at fontSize even with best fit on. Both overflow modes are lifted so the present box
// does not shape the result, and the division turns pixels back into reference units.
float Text::preferredWidth(float ppu) {
  if (ppu <= 0) ppu = 1;
  TextSettings s = Settings(ppu, float(fontSize));
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  return LayoutText(text, s).width / ppu;
}

// Keeps the horizontal mode, so wrapping text is measured against the current rectangle width;
// that width has to be laid out first.
float Text::preferredHeight(float ppu) {
  if (ppu <= 0) ppu = 1;
  TextSettings s = Settings(ppu, float(fontSize));
  s.verticalOverflow = VerticalWrapMode::Overflow;
  return LayoutText(text, s).height / ppu;
}

const Texture* Text::mainTexture() const {
  UiSystem* ui = engine().Find<UiSystem>();
  return ui ? ui->glyphs().texture().get() : nullptr;
}

void Text::PopulateMesh(VertexHelper& vh, const MeshContext& ctx) {
  RectTransform* rt = rectTransform();
  UiSystem* ui = engine().Find<UiSystem>();
  if (!rt || !ui || text.empty() || !regularFont()) return;
  const float ppu = ctx.pixelsPerUnit > 0 ? ctx.pixelsPerUnit : 1;
  Vec2 origin = rt->rect().min();
  if (ctx.pixelSnap) {
    // Whole screen pixels for the box corner, so glyph texels land on pixels.
    const Mat4& m = ctx.localToCanvas;
    // Snapping applies just to text that is neither scaled nor rotated against the canvas.
    bool plain = std::abs(m[0][0] - 1) < 1e-4f && std::abs(m[1][1] - 1) < 1e-4f && std::abs(m[0][1]) < 1e-4f &&
                 std::abs(m[1][0]) < 1e-4f;
    if (plain) {
      Vec2 c = Vec2(m * Vec4(origin, 0, 1));
      // The canvas origin is its centre, so half the size is added to count from the corner. With
      // c.x 10.3, a width of 1280 and ppu 2, px is 1300.6, rounds to 1301, and the origin moves by
      // 0.2 units.
      Vec2 px = (c + ctx.canvasSize * 0.5f) * ppu;
      origin += (glm::round(px) - px) / ppu;
    }
  }
  GlyphAtlas& atlas = ui->glyphs();
  BuildKey key;
  key.text = text;
  key.regular = regularFont();
  // Same condition as in Settings, so the key names the bold font the layout will use.
  key.bold = (fontStyle == FontStyle::Bold || (richText && text.find("<b>") != std::string::npos)) ? activeBoldFont()
                                                                                                   : nullptr;
  key.fontSize = fontSize;
  key.minSize = resizeTextMinSize;
  key.maxSize = resizeTextMaxSize;
  key.style = fontStyle;
  key.lineSpacing = lineSpacing;
  key.alignment = alignment;
  key.horizontal = horizontalOverflow;
  key.vertical = verticalOverflow;
  key.bestFit = resizeTextForBestFit;
  key.rich = richText;
  key.color = color;
  key.rect = rt->rect();
  key.origin = origin;
  key.ppu = ppu;
  key.generation = atlas.generation();
  if (!(key == built_)) {
    builtVertices_.clear();
    builtIndices_.clear();
    VertexHelper out;
    TextLayout layout = Layout(ppu);
    // Must round as Settings does, or the bitmaps would not match the spacing of the layout.
    // Layout has to run first because it sets usedSize_.
    const int pixelSize = int(std::max(1.0f, std::round(usedSize_ * ppu)));
    for (const LaidOutGlyph& g : layout.glyphs) {
      const GlyphAtlas::Glyph* glyph = atlas.Get(*g.font, g.glyphIndex, pixelSize);
      // Glyphs without a bitmap, such as spaces, make no quad.
      if (!glyph || glyph->width == 0) continue;
      float x0 = g.pen.x + float(glyph->x0), yTop = g.pen.y - float(glyph->y0);
      Vec2 min = origin + Vec2(x0, yTop - float(glyph->height)) / ppu;
      Vec2 max = origin + Vec2(x0 + float(glyph->width), yTop) / ppu;
      out.AddQuad(min, max, {glyph->uv.x, glyph->uv.y}, {glyph->uv.z, glyph->uv.w}, g.color);
    }
    builtVertices_ = std::move(out.vertices);
    builtIndices_ = std::move(out.indices);
    // Placing glyphs may have restarted the atlas: then this geometry is stale already.
    if (atlas.generation() != key.generation) key.generation = 0;
    built_ = std::move(key);
  }
  uint32_t base = uint32_t(vh.vertices.size());
  vh.vertices.insert(vh.vertices.end(), builtVertices_.begin(), builtVertices_.end());
  // The kept indices count from zero, so they are shifted past the vertices already in vh.
  for (uint32_t i : builtIndices_) vh.indices.push_back(base + i);
}

}  // namespace engine
