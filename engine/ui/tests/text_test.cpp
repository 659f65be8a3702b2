/*
 * Checks text from the font file to the quads on a canvas. The layout tests load two real fonts,
 * set a box and a style in a shared TextSettings, call LayoutText and compare the result with
 * widths and metrics taken from the same font. Within a test the settings carry over from one
 * check to the next, so the order of the lines matters. The later tests rasterise glyphs into an
 * atlas and drive the Text component through whole canvases.
 */
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/render/texture.h"
#include "engine/ui/text.h"
#include "engine/ui/tests/fixtures.h"

namespace engine::uitest {
namespace {

// A file that cannot be opened gives an empty byte vector, and a failed load is reported here
// without ending the test. The returned pointer can then be null, so the caller has to check it.
std::shared_ptr<Font> LoadFont(const char* name) {
  std::ifstream in(std::string(LOCKUP_TEST_FONT_DIR) + "/" + name, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::string error;
  auto f = Font::FromBytes(std::move(bytes), name, error);
  EXPECT_TRUE(f) << error;
  return f;
}

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = LoadFont("DejaVuSans.ttf");
    bold = LoadFont("DejaVuSans-Bold.ttf");
    // s holds plain pointers, while the two shared_ptr members keep the fonts alive as long as the
    // fixture. A fatal failure in SetUp stops the test body from running, so the bodies can use
    // font and bold unchecked.
    ASSERT_TRUE(font && bold);
    s.font = font.get();
    s.boldFont = bold.get();
    s.pixelSize = 20;
  }
  // Pen width of a run of text in the regular font, as the layout measures it.
  float Width(std::string_view text) const {
    auto cps = DecodeUtf8(text);
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
      // Kerning belongs to a pair, so the first character has none: "abc" is three advances and
      // two kernings.
      if (i) w += font->Kerning(cps[i - 1], cps[i], s.pixelSize);
      w += font->Advance(cps[i], s.pixelSize);
    }
    return w;
  }
  std::vector<std::string> Lines(std::string_view text) const {
    std::vector<std::string> out;
    for (auto& l : LayoutText(text, s).lines) out.push_back(l.text);
    return out;
  }
  std::shared_ptr<Font> font, bold;
  TextSettings s;
};

TEST_F(TextLayoutTest, WrapsAtSpacesAndBreaksOverlongWords) {
  // The extra unit keeps rounding from pushing the last word out, and a height of 1000 leaves
  // ample room, so fits depends on the width alone here.
  s.box = {Width("hello world") + 1, 1000};
  EXPECT_EQ(Lines("hello world again"), (std::vector<std::string>{"hello world", "again"}));
  EXPECT_TRUE(LayoutText("hello world again", s).fits);
  // Spaces at a break vanish; spaces inside a line stay; a line's width leaves trailing spaces out.
  s.box.x = Width("hello    world") + 1;
  EXPECT_EQ(Lines("hello    world  again"), (std::vector<std::string>{"hello    world", "again"}));
  auto layout = LayoutText("again   \nhello", s);
  EXPECT_NEAR(layout.lines[0].width, Width("again"), 1e-3f);
  // Explicit newlines, and empty lines between them.
  EXPECT_EQ(Lines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  // After a hyphen is a place to break too.
  s.box.x = std::max(Width("well-"), Width("known")) + 1;
  // The box holds either half of the word but must not hold both, or there would be no break to
  // test.
  ASSERT_LT(s.box.x, Width("well-known"));
  EXPECT_EQ(Lines("well-known"), (std::vector<std::string>{"well-", "known"}));
  // A word longer than the line breaks where it must, and the text no longer fits.
  s.box.x = Width("abcd") + 1;
  auto broken = LayoutText("abcdefghij", s);
  EXPECT_EQ(broken.lines.size(), 3u);
  EXPECT_EQ(broken.lines[0].text, "abcd");
  EXPECT_FALSE(broken.fits);
  // Overflow never wraps.
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  EXPECT_EQ(Lines("hello world again"), (std::vector<std::string>{"hello world again"}));
  // The box is still only as wide as "abcd" plus one, so the single long line sticks out and fits
  // is false though nothing was wrapped.
  EXPECT_FALSE(LayoutText("hello world again", s).fits);
}

TEST_F(TextLayoutTest, NineAnchorsPlaceTheBlock) {
  s.box = {300, 200};
  Font::Metrics m = font->MetricsAt(s.pixelSize);
  const float step = m.lineHeight();
  const char* text = "one\ntwo two";
  const float w0 = Width("one"), w1 = Width("two two");
  // The descent is negative, as it lies below the baseline, so subtracting it adds to the height:
  // the first line's ascent, one step to the second baseline, and the depth under that.
  const float blockH = m.ascent - m.descent + step;
  for (int a = 0; a < 9; ++a) {
    SCOPED_TRACE("anchor " + std::to_string(a));
    s.anchor = TextAnchor(a);
    auto layout = LayoutText(text, s);
    ASSERT_EQ(layout.lines.size(), 2u);
    // The nine values run row by row from the top left: 5 gives column 2 and row 1, which is the
    // right edge at middle height.
    int col = a % 3, row = a / 3;
    float want0 = col == 0 ? 0 : col == 1 ? (300 - w0) / 2 : 300 - w0;
    float want1 = col == 0 ? 0 : col == 1 ? (300 - w1) / 2 : 300 - w1;
    EXPECT_NEAR(layout.lines[0].x, want0, 0.5f);
    EXPECT_NEAR(layout.lines[1].x, want1, 0.5f);
    // The block's top (first ascent) and bottom (last descent) against the box.
    float top = layout.lines[0].baseline + m.ascent;
    float bottom = layout.lines[1].baseline + m.descent;
    EXPECT_NEAR(top - bottom, blockH, 1.0f);
    // y grows upwards from the bottom edge of the box, so a block in the top row touches 200 and
    // one in the bottom row touches 0.
    if (row == 0) {
      EXPECT_NEAR(top, 200, 0.5f);
    }
    if (row == 1) {
      EXPECT_NEAR((top + bottom) / 2, 100, 1.0f);
    }
    if (row == 2) {
      EXPECT_NEAR(bottom, 0, 1.0f);
    }
    // Glyph pens sit on whole pixels, so glyphs stay sharp.
    for (auto& g : layout.glyphs) {
      EXPECT_EQ(g.pen.x, std::round(g.pen.x));
      EXPECT_EQ(g.pen.y, std::round(g.pen.y));
    }
  }
}

TEST_F(TextLayoutTest, LineSpacingTruncationAndOverflow) {
  Font::Metrics m = font->MetricsAt(s.pixelSize);
  s.box = {400, m.ascent - m.descent + m.lineHeight() + 1};  // room for two lines
  auto two = LayoutText("a\nb\nc", s);
  EXPECT_EQ(two.lines.size(), 2u);
  EXPECT_EQ(two.truncatedLines, 1);
  EXPECT_FALSE(two.fits);
  s.verticalOverflow = VerticalWrapMode::Overflow;
  auto all = LayoutText("a\nb\nc", s);
  EXPECT_EQ(all.lines.size(), 3u);
  EXPECT_NEAR(all.lines[0].baseline - all.lines[1].baseline, std::round(m.lineHeight()), 1.0f);
  s.lineSpacing = 2;
  auto spaced = LayoutText("a\nb\nc", s);
  EXPECT_NEAR(spaced.lines[0].baseline - spaced.lines[1].baseline, 2 * m.lineHeight(), 1.0f);
  // Truncation keeps the first line even in a box too small for it.
  s.verticalOverflow = VerticalWrapMode::Truncate;
  s.box.y = 2;
  EXPECT_EQ(LayoutText("a\nb", s).lines.size(), 1u);
}

TEST_F(TextLayoutTest, RichTextColoursAndBold) {
  s.box = {1000, 100};
  s.color = {1, 1, 1, 0.5f};
  auto layout = LayoutText("a<color=#ff0000>b<b>c</b></color>d<nope>", s);
  std::string shown;
  for (auto& l : layout.lines) shown += l.text;
  EXPECT_EQ(shown, "abcd<nope>");
  ASSERT_GE(layout.glyphs.size(), 4u);
  EXPECT_EQ(layout.glyphs[0].color, Color(1, 1, 1, 0.5f));
  // The tag gives red, green and blue only; the half alpha comes from s.color. Glyphs 0 to 3 are
  // a, b, c and d, so index 2 is the one letter inside both tags.
  EXPECT_EQ(layout.glyphs[1].color, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(layout.glyphs[2].color, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(layout.glyphs[3].color, Color(1, 1, 1, 0.5f));
  EXPECT_EQ(layout.glyphs[0].font, font.get());
  EXPECT_EQ(layout.glyphs[2].font, bold.get());
  // Bold is wider than regular.
  s.richText = false;
  s.style = FontStyle::Bold;
  float boldWidth = LayoutText("Bold words", s).width;
  s.style = FontStyle::Normal;
  EXPECT_GT(boldWidth, LayoutText("Bold words", s).width);
  EXPECT_EQ(LayoutText("<b>x</b>", s).lines[0].text, "<b>x</b>") << "tags stay as text without rich text";
}

TEST_F(TextLayoutTest, Utf8DecodingSurvivesBadBytes) {
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9z"), (std::vector<uint32_t>{'a', 0xE9, 'z'}));
  EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC"), (std::vector<uint32_t>{0x20AC}));
  EXPECT_EQ(DecodeUtf8("\xC3"), (std::vector<uint32_t>{0xFFFD}));
  EXPECT_EQ(DecodeUtf8("\xFFx"), (std::vector<uint32_t>{0xFFFD, 'x'}));
  // 0x28 is not a continuation byte, so 0xE2 is replaced alone and '(' is decoded on its own; the
  // stray continuation byte 0xA1 is replaced too.
  EXPECT_EQ(DecodeUtf8("\xE2\x28\xA1"), (std::vector<uint32_t>{0xFFFD, '(', 0xFFFD}));
}

TEST(UiFont, RejectsFilesThatAreNotFonts) {
  std::string error;
  EXPECT_FALSE(Font::FromBytes({'h', 'e', 'l', 'l', 'o'}, "x.ttf", error));
  EXPECT_FALSE(error.empty());
  // Cleared so that the message from the first failure cannot satisfy the second check.
  error.clear();
  std::vector<uint8_t> junk(4096, 0x41);
  EXPECT_FALSE(Font::FromBytes(junk, "junk.ttf", error));
  EXPECT_FALSE(error.empty());
}

TEST_F(TextLayoutTest, GlyphAtlasHoldsCoverageOneByteAPixel) {
  GlyphAtlas atlas(256, 256);
  const int glyph = font->GlyphIndex('A');
  const GlyphAtlas::Glyph* g = atlas.Get(*font, glyph, 40);
  ASSERT_TRUE(g);
  const Texture& t = *atlas.texture();
  EXPECT_EQ(t.format(), TextureFormat::Alpha8);
  EXPECT_EQ(t.pixels().size(), size_t(256 * 256));
  // The bitmap's rows run top-down, the texture's bottom-up.
  const Font::Bitmap bm = font->Rasterize(glyph, 40);
  ASSERT_EQ(g->width, bm.width);
  const int x0 = int(std::lround(g->uv.x * 256)), y0 = int(std::lround(g->uv.y * 256));
  int covered = 0;
  for (int row = 0; row < bm.height; ++row)
    for (int col = 0; col < bm.width; ++col) {
      const uint8_t c = bm.coverage[size_t(row) * size_t(bm.width) + size_t(col)];
      // Row 0 of the bitmap is its top and maps to y0 + height - 1; the last row maps to y0.
      const Color p = t.GetPixel(x0 + col, y0 + bm.height - 1 - row);
      ASSERT_EQ(std::lround(p.a * 255), c) << col << "," << row;
      EXPECT_EQ(p.r, 1.0f) << "reads as white";
      // A blank bitmap would match a blank atlas, so covered pixels are counted to show that
      // something was drawn.
      covered += c > 0;
    }
  EXPECT_GT(covered, 20);
}

// ---- The Text component on real canvases ----

struct TextScene {
  TextScene(int w, int h) : ue(w, h, false, true) {
    Canvas& c = ue.MakeCanvas("Canvas", RenderMode::ScreenSpaceOverlay, 0);
    canvas = &c;
    // The position falls between pixels on purpose of the check below: at 13.3 and 7.7 the quads
    // reach whole pixels only if they are snapped to them.
    rt = &ue.Box(c.transform(), "Label", {13.3f, 7.7f}, {400, 120}, false);
    text = rt->object().AddComponent<Text>();
    text->text = "Play now";
    text->fontSize = 32;
    text->alignment = TextAnchor::MiddleCenter;
  }
  UiEngine ue;
  Canvas* canvas;
  RectTransform* rt;
  Text* text;
};

// Every glyph quad covers whole screen pixels, at the screen's own pixel size.
TEST(UiText, GlyphsLandOnScreenPixelsAtEveryScale) {
  // The canvas keeps its 720-unit width, so the scales are 1, 1.5 and 2, and a font size of 32
  // becomes 32, 48 and 64 pixels.
  for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 2340}, std::pair{1440, 2560}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    TextScene s(w, h);
    s.ue.ui().BuildAll();
    float ppu = s.canvas->scaleFactor();
    ASSERT_EQ(s.canvas->batchCount(), 1u);
    const Mesh& m = *s.canvas->batches()[0].mesh;
    ASSERT_EQ(m.vertexCount(), 7u * 4) << "seven glyphs, no quad for the space";
    Vec2 half = s.canvas->size() * 0.5f;
    for (const Vec3& p : m.positions) {
      // Canvas positions are measured from the middle. Adding half the size moves the origin to
      // the bottom-left corner, and the scale then turns units into pixels.
      Vec2 px = (Vec2(p) + half) * ppu;
      EXPECT_NEAR(px.x, std::round(px.x), 2e-3f);
      EXPECT_NEAR(px.y, std::round(px.y), 2e-3f);
    }
    // The glyphs were drawn at 32 reference units in screen pixels.
    const Font* f = s.text->regularFont();
    int size = int(std::round(32 * ppu));
    Font::Bitmap P = f->Rasterize(f->GlyphIndex('P'), float(size));
    // Corners 0 and 2 of the first quad, the letter P, are opposite each other, so their
    // differences are its width and height in canvas units.
    EXPECT_NEAR((m.positions[2].x - m.positions[0].x) * ppu, float(P.width), 1e-2f);
    EXPECT_NEAR((m.positions[2].y - m.positions[0].y) * ppu, float(P.height), 1e-2f);
  }
}

TEST(UiText, BestFitShrinksToTheLargestSizeThatFits) {
  TextScene s(720, 1280);
  s.text->text = "A rather long sentence that will not fit on one line at a large size";
  s.text->resizeTextForBestFit = true;
  s.text->resizeTextMinSize = 8;
  s.text->resizeTextMaxSize = 80;
  s.ue.ui().LayoutAll();
  TextLayout layout = s.text->Layout(1);
  int used = int(s.text->usedFontSize());
  EXPECT_TRUE(layout.fits);
  EXPECT_LT(used, 80);
  EXPECT_GE(used, 8);
  s.text->resizeTextForBestFit = false;
  // With best fit off, the next whole size is tried by hand. It has to fail where the chosen size
  // fitted, which shows that the search did not stop too low.
  s.text->fontSize = used + 1;
  EXPECT_FALSE(s.text->Layout(1).fits) << "one size up does not fit";
  // Preferred sizes: unwrapped width, wrapped height.
  s.text->fontSize = 20;
  s.text->text = "Hi";
  EXPECT_GT(s.text->preferredWidth(), 10);
  EXPECT_LT(s.text->preferredWidth(), 40);
}

TEST(UiText, BoldComesFromTheBoldFileAndMissingBoldFallsBack) {
  TextScene s(720, 1280);
  s.text->fontStyle = FontStyle::Bold;
  const Font* b = s.text->activeBoldFont();
  ASSERT_TRUE(b);
  EXPECT_NE(b, s.text->regularFont());
  EXPECT_NE(b->file().find("DejaVuSans-Bold.ttf"), std::string::npos);

  std::filesystem::remove(s.ue.dir.path() / "Fonts/DejaVuSans.ttf");
  // The regular font is copied under a name that has no bold partner beside it, so the lookup for
  // Plain-Bold finds nothing and has to fall back.
  std::filesystem::copy_file(std::filesystem::path(LOCKUP_TEST_FONT_DIR) / "DejaVuSans.ttf",
                             s.ue.dir.path() / "Fonts/Plain.ttf");
  s.text->font.path = "Fonts/Plain";
  s.text->font.ptr = s.ue.engine.Get<Resources>().Load<Font>("Fonts/Plain");
  // The capture has to exist before activeBoldFont is called, because that call is what logs the
  // missing file.
  LogCapture log;
  EXPECT_EQ(s.text->activeBoldFont(), s.text->regularFont());
  EXPECT_TRUE(log.Contains("no bold font Fonts/Plain-Bold"));
}

}  // namespace
}  // namespace engine::uitest
