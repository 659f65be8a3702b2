/*
 * Reads TrueType fonts, packs their glyph bitmaps into a shared texture and lays out text with
 * them. Font keeps measurements in font units and scales them on request. GlyphAtlas rasterizes a
 * glyph the first time it is asked for, and starts afresh when full, which makes earlier texture
 * coordinates stale. LayoutText decodes UTF-8, reads rich tags, breaks lines and places glyphs; it
 * needs only the fonts, so atlas lookups come separately through the glyph indices it returns.
 * Flush belongs after the last Get and before drawing.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace engine {

// info keeps pointers into bytes, so the buffer must live as long as info and must not be resized
// or replaced after loading.
struct Font::Impl {
  std::vector<uint8_t> bytes;
  stbtt_fontinfo info;
  int ascent = 0, descent = 0, lineGap = 0;
};

Font::~Font() = default;

std::shared_ptr<Font> Font::FromBytes(std::vector<uint8_t> bytes, std::string file, std::string& error) {
  if (bytes.size() < 12) {
    error = "too short to be a TrueType font";
    return nullptr;
  }
  std::shared_ptr<Font> font(new Font());
  font->impl_ = std::make_unique<Impl>();
  font->impl_->bytes = std::move(bytes);
  // Taken after the move, so the pointer refers to the buffer that Impl owns. Index 0 picks the
  // first font when the file is a collection.
  const unsigned char* data = font->impl_->bytes.data();
  int offset = stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || !stbtt_InitFont(&font->impl_->info, data, offset)) {
    error = "not a TrueType font (or one without the tables text needs)";
    return nullptr;
  }
  stbtt_GetFontVMetrics(&font->impl_->info, &font->impl_->ascent, &font->impl_->descent, &font->impl_->lineGap);
  // Descent is normally negative, so the difference is the full glyph height: 1900 and -500 give
  // 2400.
  if (font->impl_->ascent - font->impl_->descent <= 0) {
    error = "its vertical metrics are empty";
    return nullptr;
  }
  font->file_ = std::move(file);
  return font;
}

static float ScaleFor(const stbtt_fontinfo& info, float pixelSize) {
  // The pixel size sets the em, not the ascent to descent height: with 2048 units per em, 32
  // pixels gives a scale of 1/64.
  return stbtt_ScaleForMappingEmToPixels(&info, pixelSize);
}

Font::Metrics Font::MetricsAt(float pixelSize) const {
  float s = ScaleFor(impl_->info, pixelSize);
  return {impl_->ascent * s, impl_->descent * s, impl_->lineGap * s};
}

const Font::Cached& Font::Lookup(uint32_t codepoint) const {
  auto it = cache_.find(codepoint);
  if (it != cache_.end()) return it->second;
  // Glyph index and advance are stored unscaled, so one entry serves all pixel sizes. A character
  // the font lacks is cached too, as glyph 0. This fills the cache from const methods without a
  // lock.
  Cached c;
  c.glyph = stbtt_FindGlyphIndex(&impl_->info, int(codepoint));
  int lsb = 0;
  stbtt_GetGlyphHMetrics(&impl_->info, c.glyph, &c.advance, &lsb);
  return cache_.emplace(codepoint, c).first->second;
}

float Font::Advance(uint32_t codepoint, float pixelSize) const {
  return Lookup(codepoint).advance * ScaleFor(impl_->info, pixelSize);
}

float Font::Kerning(uint32_t left, uint32_t right, float pixelSize) const {
  int a = Lookup(left).glyph, b = Lookup(right).glyph;
  // Order matters in the pair, since "AV" and "VA" may kern differently, so the left glyph takes
  // the high half. Pairs without kerning are cached as 0.
  uint64_t key = (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
  auto it = kerning_.find(key);
  if (it == kerning_.end()) it = kerning_.emplace(key, stbtt_GetGlyphKernAdvance(&impl_->info, a, b)).first;
  return it->second * ScaleFor(impl_->info, pixelSize);
}

bool Font::HasGlyph(uint32_t codepoint) const { return Lookup(codepoint).glyph != 0; }

int Font::GlyphIndex(uint32_t codepoint) const { return Lookup(codepoint).glyph; }

Font::Bitmap Font::Rasterize(int glyphIndex, float pixelSize) const {
  Bitmap b;
  float s = ScaleFor(impl_->info, pixelSize);
  int x0, y0, x1, y1;
  stbtt_GetGlyphBitmapBox(&impl_->info, glyphIndex, s, s, &x0, &y0, &x1, &y1);
  // A glyph without ink, such as a space, returns an empty bitmap. The box is relative to the pen
  // with y pointing down, so y0 is usually negative.
  if (x1 <= x0 || y1 <= y0) return b;
  b.width = x1 - x0;
  b.height = y1 - y0;
  b.x0 = x0;
  b.y0 = y0;
  b.coverage.assign(size_t(b.width) * size_t(b.height), 0);
  stbtt_MakeGlyphBitmap(&impl_->info, b.coverage.data(), b.width, b.height, b.width, s, s, glyphIndex);
  return b;
}

// ---- Glyph atlas ----

GlyphAtlas::GlyphAtlas(int size, int maxSize) : size_(size), maxSize_(std::max(size, maxSize)) { Reset(size); }

GlyphAtlas::~GlyphAtlas() = default;

size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
  return std::hash<const void*>()(k.font) ^ (size_t(k.glyph) * 0x9E3779B1u) ^ (size_t(k.size) << 20);
}

void GlyphAtlas::Reset(int size) {
  size_ = size;
  texture_.reset();  // made with the first glyph
  glyphs_.clear();
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  // Old texture coordinates and Glyph pointers are invalid from here on; the changed number lets
  // their holders notice.
  ++generation_;
  dirty_ = true;
}

const std::shared_ptr<Texture>& GlyphAtlas::texture() const {
  if (!texture_) {
    // Coverage alone, sampled as white with that alpha, so filtering at glyph edges never
    // darkens the text (a quarter of an RGBA image's memory).
    texture_ = std::make_shared<Texture>(size_, size_, Color(1, 1, 1, 0), TextureFormat::Alpha8);
    texture_->filter = FilterMode::Bilinear;
  }
  return texture_;
}

bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
  const int pad = 1;
  // Glyphs fill shelves from left to right with one empty pixel on each side, so filtering doesn't
  // pick up neighbours. In a 64 pixel atlas a 10x12 glyph takes a 12x14 cell: the first lands at
  // (1, 1), the second at (13, 1), and the sixth starts a new shelf at (1, 15).
  if (w + 2 * pad > size_ || h + 2 * pad > size_) return false;
  if (shelfX_ + w + 2 * pad > size_) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + 2 * pad > size_) return false;
  x = shelfX_ + pad;
  y = shelfY_ + pad;
  shelfX_ += w + 2 * pad;
  // The tallest cell sets the shelf's height, and so where the next shelf begins.
  shelfHeight_ = std::max(shelfHeight_, h + 2 * pad);
  return true;
}

const GlyphAtlas::Glyph* GlyphAtlas::Get(const Font& font, int glyphIndex, int pixelSize) {
  Key key{&font, glyphIndex, pixelSize};
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  Font::Bitmap bm = font.Rasterize(glyphIndex, float(pixelSize));
  Glyph g;
  g.width = bm.width;
  g.height = bm.height;
  g.x0 = bm.x0;
  g.y0 = bm.y0;
  // An inkless glyph takes no room but is still cached below, so it isn't rasterized again.
  if (bm.width > 0) {
    int x = 0, y = 0;
    if (!Place(bm.width, bm.height, x, y)) {
      // Full: start over bigger (or as big) and let the texts lay out again.
      if (bm.width + 2 > maxSize_ || bm.height + 2 > maxSize_) return nullptr;
      log::Info("Glyph atlas full at ", size_, "x", size_, " with ", glyphs_.size(), " glyphs; starting afresh");
      // The size doubles up to maxSize_; at that limit the atlas restarts at the same size.
      Reset(std::min(size_ * 2, maxSize_));
      if (!Place(bm.width, bm.height, x, y)) return nullptr;
    }
    // Bitmap rows run top-down, texture rows bottom-up.
    Texture& pixels = *texture();
    for (int row = 0; row < bm.height; ++row)
      for (int col = 0; col < bm.width; ++col) {
        uint8_t c = bm.coverage[size_t(row) * size_t(bm.width) + size_t(col)];
        // For height 12 placed at y 1, row 0 goes to texture row 12 and row 11 to row 1. Zero
        // coverage can be skipped because the texture starts out transparent.
        if (c) pixels.SetPixel(x + col, y + bm.height - 1 - row, Color(1, 1, 1, c / 255.0f));
      }
    // Read after placing, since a reset may have changed the size.
    float s = float(size_);
    g.uv = {x / s, y / s, (x + bm.width) / s, (y + bm.height) / s};
    dirty_ = true;
  }
  return &glyphs_.emplace(key, g).first->second;
}

void GlyphAtlas::Flush() {
  if (!dirty_) return;
  // One Apply covers all glyphs added since the last Flush. After a reset there may be no texture
  // yet, and so nothing to apply.
  if (texture_) texture_->Apply();
  dirty_ = false;
}

// ---- Layout ----

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    uint8_t c = uint8_t(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    // The lead byte's high bits tell how many bytes follow; -1 marks a stray continuation byte or
    // an invalid lead. C3 A9 has one: 3 shifted left by 6, plus 0x29, gives 0xE9.
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    uint32_t cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = extra > 0 && i + size_t(extra) < n;
    for (int k = 1; ok && k <= extra; ++k) {
      uint8_t cc = uint8_t(s[i + size_t(k)]);
      ok = (cc >> 6) == 2;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only the bad byte is skipped, so decoding picks up again at the next character: C3 41
      // gives the replacement character, then "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

struct Char {
  uint32_t cp;
  Color color;
  bool bold;
};

bool StartsWith(const std::vector<uint32_t>& cps, size_t at, std::string_view tag) {
  if (at + tag.size() > cps.size()) return false;
  for (size_t k = 0; k < tag.size(); ++k) {
    uint32_t c = cps[at + k];
    // Tags match in either case, so "<B>" works like "<b>". Tags are plain ASCII, so any other
    // character ends the match.
    if (c < 0x80 && std::tolower(int(c)) != std::tolower(int(uint8_t(tag[k])))) return false;
    if (c >= 0x80) return false;
  }
  return true;
}

bool NamedColor(std::string_view name, Color& out) {
  struct N {
    std::string_view name;
    Color c;
  };
  static const N kNames[] = {{"white", {1, 1, 1, 1}},     {"black", {0, 0, 0, 1}},   {"red", {1, 0, 0, 1}},
                             {"green", {0, 0.5f, 0, 1}},  {"lime", {0, 1, 0, 1}},    {"blue", {0, 0, 1, 1}},
                             {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
                             {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"cyan", {0, 1, 1, 1}}, {"magenta", {1, 0, 1, 1}}};
  for (auto& n : kNames)
    if (n.name == name) {
      out = n.c;
      return true;
    }
  return false;
}

// Turns the text into characters with their colour and weight, reading the rich tags.
std::vector<Char> ParseRich(std::string_view text, const TextSettings& s) {
  std::vector<uint32_t> cps = DecodeUtf8(text);
  std::vector<Char> out;
  out.reserve(cps.size());
  // The bottom entry is the text's own colour and is never popped, so back() stays valid with
  // surplus closing tags.
  std::vector<Color> colors{s.color};
  // A count rather than a flag, so nested bold tags need as many closings. Bold style starts it at
  // 1, which lets a "</b>" switch to regular.
  int bold = s.style == FontStyle::Bold ? 1 : 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    if (s.richText && cps[i] == '<') {
      if (StartsWith(cps, i, "<b>")) {
        ++bold;
        // One less than the tag's length, as the loop adds the last step.
        i += 2;
        continue;
      }
      if (StartsWith(cps, i, "</b>")) {
        if (bold > 0) --bold;
        i += 3;
        continue;
      }
      if (StartsWith(cps, i, "</color>")) {
        if (colors.size() > 1) colors.pop_back();
        i += 7;
        continue;
      }
      if (StartsWith(cps, i, "<color=")) {
        size_t end = i + 7;
        // At most 16 characters are gathered. An unclosed tag or unknown colour falls through to
        // the push below and shows as ordinary text.
        std::string value;
        while (end < cps.size() && cps[end] != '>' && cps[end] < 0x80 && value.size() < 16) value += char(cps[end++]);
        Color c;
        if (end < cps.size() && cps[end] == '>') {
          std::string v = value;
          if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
          if (Color::FromHex(v, c) || NamedColor(v, c)) {
            // Tagged text fades with the rest: alpha 0.5 in the tag over a text alpha of 0.5 gives
            // 0.25. An enclosing tag's alpha plays no part.
            c.a *= s.color.a;
            colors.push_back(c);
            i = end;
            continue;
          }
        }
      }
    }
    out.push_back({cps[i], colors.back(), bold > 0});
  }
  return out;
}

bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0; }

}  // namespace

TextLayout LayoutText(std::string_view text, const TextSettings& s) {
  TextLayout out;
  // Without a font or a positive size the layout is empty. Empty text with a font still gets one
  // line with no glyphs.
  if (!s.font || s.pixelSize <= 0) return out;
  const Font* regular = s.font;
  const Font* bold = s.boldFont ? s.boldFont : s.font;
  std::vector<Char> chars = ParseRich(text, s);
  auto fontOf = [&](const Char& c) { return c.bold ? bold : regular; };
  auto advance = [&](const Char& c) {
    uint32_t cp = c.cp == '\t' ? uint32_t(' ') : c.cp;
    float a = fontOf(c)->Advance(cp, s.pixelSize);
    return c.cp == '\t' ? a * 4 : a;
  };
  const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  const float boxW = s.box.x;

  struct Line {
    size_t begin, end;  // chars, trailing spaces excluded
    float width;
  };
  std::vector<Line> lines;
  size_t i = 0;
  const size_t n = chars.size();
  bool brokeWord = false;
  // Each round handles one paragraph, and a newline at the end opens another: "a\n" gives two
  // lines, the second empty.
  while (true) {
    size_t paraEnd = i;
    while (paraEnd < n && chars[paraEnd].cp != '\n') ++paraEnd;
    // Greedy lines over this paragraph.
    size_t start = i;
    bool firstOfParagraph = true;
    do {
      if (!firstOfParagraph)
        while (start < paraEnd && IsSpace(chars[start].cp)) ++start;  // a wrapped line starts at its word
      // pen counts spaces while contentEnd stops at the last visible character, so trailing spaces
      // never widen a line or force a wrap.
      float pen = 0, contentEnd = 0;
      size_t lastContent = start;
      // The last place the line may break: content [start, breakEnd) of width breakWidth.
      bool haveBreak = false;
      size_t breakEnd = 0;
      float breakWidth = 0;
      const Char* prev = nullptr;
      size_t lineEnd = start, next = paraEnd;
      float lineWidth = 0;
      bool broke = false;
      for (size_t j = start; j < paraEnd; ++j) {
        const Char& c = chars[j];
        float adv = advance(c);
        if (IsSpace(c.cp)) {
          // Only the first space of a run marks a break, which leaves the run out of the line's
          // width.
          if (j > start && !IsSpace(chars[j - 1].cp)) {
            haveBreak = true;
            breakEnd = j;
            breakWidth = contentEnd;
          }
          pen += adv;
          prev = &c;
          continue;
        }
        float kern = prev && !IsSpace(prev->cp) && fontOf(*prev) == fontOf(c) ? fontOf(c)->Kerning(prev->cp, c.cp, s.pixelSize) : 0;
        // The slack absorbs float rounding. Requiring j > start puts at least one character on
        // each line, so the loop advances even in a box narrower than a glyph. With 10 pixel
        // advances and a 100 pixel box, "hello world" overflows at "d" and goes back to the break
        // after "hello", width 50.
        if (wrap && pen + kern + adv > boxW + 0.01f && j > start) {
          broke = true;
          if (haveBreak) {
            lineEnd = next = breakEnd;
            lineWidth = breakWidth;
          } else {
            // One word wider than the line: it breaks where it must.
            lineEnd = next = j;
            lineWidth = contentEnd;
            brokeWord = true;
          }
          break;
        }
        pen += kern + adv;
        contentEnd = pen;
        lastContent = j + 1;
        prev = &c;
        // A hyphen inside a word allows a break after it and stays on the upper line.
        if (c.cp == '-' && j + 1 < paraEnd && !IsSpace(chars[j + 1].cp)) {
          haveBreak = true;
          breakEnd = j + 1;
          breakWidth = contentEnd;
        }
      }
      if (!broke) {
        lineEnd = lastContent;
        lineWidth = contentEnd;
        next = paraEnd;
      }
      lines.push_back({start, lineEnd, lineWidth});
      start = next;
      firstOfParagraph = false;
    } while (start < paraEnd);
    if (paraEnd >= n) break;
    i = paraEnd + 1;
  }

  // Vertical placement.
  Font::Metrics m = regular->MetricsAt(s.pixelSize);
  if (bold != regular) {
    Font::Metrics b = bold->MetricsAt(s.pixelSize);
    m.ascent = std::max(m.ascent, b.ascent);
    // Descents are negative, so the smaller is the deeper one: -5 and -7 give -7.
    m.descent = std::min(m.descent, b.descent);
    m.lineGap = std::max(m.lineGap, b.lineGap);
  }
  const float glyphHeight = m.ascent - m.descent;
  const float step = m.lineHeight() * s.lineSpacing;
  size_t keep = lines.size();
  if (s.verticalOverflow == VerticalWrapMode::Truncate && keep > 1) {
    // The first line needs only the glyph height, each further one a whole step. Height 24, step
    // 30 and box 90 give floor(2.2) + 1 = 3 lines. At least one line is kept even when it doesn't
    // fit.
    size_t fit = s.box.y >= glyphHeight ? size_t(std::floor((s.box.y - glyphHeight) / step + 1e-4f)) + 1 : 1;
    if (fit < keep) {
      out.truncatedLines = int(keep - fit);
      keep = fit;
    }
  }
  lines.resize(keep);
  const float blockH = keep ? glyphHeight + float(keep - 1) * step : 0;
  // Anchors count along rows of three from the top left, so 4 is row 1, column 1: centred both
  // ways.
  int row = int(s.anchor) / 3, col = int(s.anchor) % 3;
  // y runs upwards from the box's bottom edge. A block of 84 in a box of 90 has its top at 90, 87
  // or 84 for top, middle or bottom.
  float top = row == 0 ? s.box.y : row == 1 ? (s.box.y + blockH) * 0.5f : blockH;
  float firstBaseline = std::round(top - m.ascent);

  out.height = blockH;
  out.fits = !brokeWord && out.truncatedLines == 0 && blockH <= s.box.y + 0.01f;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    LaidOutLine line;
    line.width = l.width;
    // Each offset is rounded from the exact product, so errors don't add up: a step of 30.4 gives
    // 30, 61, 91.
    line.baseline = firstBaseline - std::round(float(li) * step);
    line.x = std::round(col == 0 ? 0 : col == 1 ? (boxW - l.width) * 0.5f : boxW - l.width);
    line.first = out.glyphs.size();
    out.width = std::max(out.width, l.width);
    if (l.width > boxW + 0.01f) out.fits = false;
    float pen = 0;
    const Char* prev = nullptr;
    for (size_t k = l.begin; k < l.end; ++k) {
      const Char& c = chars[k];
      AppendUtf8(line.text, c.cp);
      // The kerning conditions must agree with those of the wrapping pass, or the glyphs would not
      // fill the width measured there.
      if (prev && !IsSpace(prev->cp) && !IsSpace(c.cp) && fontOf(*prev) == fontOf(c)) pen += fontOf(c)->Kerning(prev->cp, c.cp, s.pixelSize);
      // Spaces move the pen and stay in line.text but produce no glyph, so glyph and character
      // counts differ.
      if (!IsSpace(c.cp)) {
        LaidOutGlyph g;
        g.font = fontOf(c);
        g.codepoint = c.cp;
        g.glyphIndex = g.font->GlyphIndex(c.cp);
        // Only the stored position snaps to whole pixels; the running pen keeps its fraction.
        g.pen = {std::round(line.x + pen), line.baseline};
        g.color = c.color;
        g.line = int(li);
        out.glyphs.push_back(g);
      }
      pen += advance(c);
      prev = &c;
    }
    line.count = out.glyphs.size() - line.first;
    out.lines.push_back(std::move(line));
  }
  return out;
}

}  // namespace engine
