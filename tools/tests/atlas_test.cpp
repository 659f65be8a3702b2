/*
 * Drives the sprite atlas tool from recipe text to finished files and checks the result of each
 * stage. Recipes are written inline as JSON and parsed by parseRecipes; a test then either draws
 * single sprites with renderSprite and inspects their pixels, or packs them with buildAtlas and
 * inspects the image, its entries and the index from indexJson. Malformed recipes have to end in a
 * RecipeError whose text says where the fault is. The tests that write files use a temp folder
 * with the process id in its name, and the last test builds the real recipes found through
 * LOCKUP_CONTENT.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <string>

#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "engine/core/qoi.h"
#include "tools/atlas/atlas.h"

namespace {

using atlas::Image;

// The size check records a failure but does not stop, so at(0) is what guards a recipe without
// sprites: it throws, and GoogleTest reports that as a failed test. The sprite is returned by
// value because the parsed recipe ends with this function.
atlas::SpriteRecipe onlySprite(const std::string& json) {
  atlas::AtlasRecipe r = atlas::parseRecipes(json, "test.json");
  EXPECT_EQ(r.sprites.size(), 1u);
  return r.sprites.at(0);
}

// Pastes op into the text unescaped, so it must be valid JSON; several ops can be passed if they
// are separated by commas. The closing "]}}}" ends the op list, the sprite, the sprite map and the
// document.
std::string oneOp(int w, int h, const std::string& op) {
  return R"({"sprites": {"s": {"size": [)" + std::to_string(w) + ", " + std::to_string(h) + R"(], "ops": [)" + op + "]}}}";
}

// Reads the fourth byte of each RGBA pixel and counts it as a fraction of a pixel: alpha 255 adds
// 1, alpha 128 adds about 0.5. For an opaque fill the sum is therefore the covered area in pixels.
double alphaSum(const Image& img) {
  double sum = 0;
  for (size_t i = 3; i < img.rgba.size(); i += 4) sum += img.rgba[i] / 255.0;
  return sum;
}

// Points into the image's own buffer, so the image must outlive the pointer. There is no bounds
// check. In a 16 px wide image, pixel (2, 8) starts at byte (8 * 16 + 2) * 4 = 520.
const std::uint8_t* pixel(const Image& img, int x, int y) { return &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4]; }

// One shape and the area worked out for it by hand. The fill has to be opaque, since alphaSum
// cannot tell a translucent pixel from a partly covered one.
struct AreaCase {
  const char* name;
  std::string op;
  double area;  // exact area of the shape in pixels
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// AreaCase. Failures then show the case name instead of a dump of the struct.
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class AtlasShapeArea : public ::testing::TestWithParam<AreaCase> {};

// Anti-aliased coverage must add up to the shape's true area: this catches wrong distances,
// wrong signs and misplaced shapes alike.
TEST_P(AtlasShapeArea, CoverageMatchesTheExactArea) {
  // The canvas is fixed at 128x128, so a shape reaching past it would lose area and fail. The
  // tolerance is relative: the 1800 px rectangle may be off by 18, the 800 px teeth by 8.
  const AreaCase& c = GetParam();
  const Image img = atlas::renderSprite(onlySprite(oneOp(128, 128, c.op)));
  EXPECT_NEAR(alphaSum(img), c.area, c.area * 0.01);
}

const double pi = std::numbers::pi;
// A corner of radius r removes (1 - pi/4) * r * r from a rectangle, four of them (4 - pi) * r * r.
// An outline straddles the edge, so 10 px on radius 40 gives a ring from 35 to 45. Lines and arcs
// have round ends, which together add one disc of half the stroke width. An ngon's radius reaches
// its corners, so the square has area 2 * 50 * 50 = 5000. Round 10 grows the 80 px square to 100
// px. Case names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, AtlasShapeArea,
    ::testing::Values(
        AreaCase{"circle", R"({"shape": "circle", "center": [64, 64], "radius": 40, "fill": "#ffffff"})", pi * 1600},
        AreaCase{"rect", R"({"shape": "rect", "rect": [10.5, 20, 60, 30], "fill": "#ffffff"})", 1800},
        AreaCase{"rounded_rect", R"({"shape": "rect", "rect": [10, 10, 100, 60], "radius": 20, "fill": "#ffffff"})",
                 6000 - (4 - pi) * 400},
        AreaCase{"mixed_corners", R"({"shape": "rect", "rect": [10, 10, 100, 60], "radius": [20, 0, 0, 10], "fill": "#ffffff"})",
                 6000 - (1 - pi / 4) * (400 + 100)},
        AreaCase{"triangle", R"({"shape": "polygon", "points": [[10, 10], [110, 10], [10, 90]], "fill": "#ffffff"})", 4000},
        AreaCase{"ngon_square", R"({"shape": "ngon", "center": [64, 64], "count": 4, "radius": 50, "fill": "#ffffff"})", 5000},
        AreaCase{"ellipse", R"({"shape": "ellipse", "center": [64, 64], "radii": [50, 25], "fill": "#ffffff"})", pi * 1250},
        AreaCase{"ring", R"({"shape": "circle", "center": [64, 64], "radius": 40, "outline": 10, "fill": "#ffffff"})",
                 pi * (45 * 45 - 35 * 35)},
        AreaCase{"capsule", R"({"shape": "line", "from": [20, 64], "to": [100, 64], "width": 20, "fill": "#ffffff"})",
                 80 * 20 + pi * 100},
        AreaCase{"half_ring_arc", R"({"shape": "arc", "center": [64, 64], "radius": 40, "from": 180, "to": 360, "width": 10, "fill": "#ffffff"})",
                 pi * 40 * 10 + pi * 25},
        AreaCase{"subtract", R"({"shape": "subtract", "children": [{"shape": "rect", "rect": [14, 14, 100, 100]},
                                  {"shape": "circle", "center": [64, 64], "radius": 30}], "fill": "#ffffff"})",
                 10000 - pi * 900},
        AreaCase{"intersect", R"({"shape": "intersect", "children": [{"shape": "rect", "rect": [0, 0, 64, 128]},
                                   {"shape": "circle", "center": [64, 64], "radius": 40}], "fill": "#ffffff"})",
                 pi * 800},
        AreaCase{"repeat_teeth", R"({"shape": "repeat", "center": [64, 64], "count": 4,
                                      "children": [{"shape": "rect", "center": [64, 24], "size": [10, 20]}], "fill": "#ffffff"})",
                 4 * 200},
        AreaCase{"round_grows", R"({"shape": "rect", "rect": [24, 24, 80, 80], "round": 10, "fill": "#ffffff"})",
                 100 * 100 - (4 - pi) * 100}),
    [](const auto& info) { return std::string(info.param.name); });

// Two different radii on opposite corners and two square corners make a swapped or rotated order
// show up.
TEST(AtlasRender, CornerRadiiGoToTheCornersTheyName) {
  // Radii run top-left, top-right, bottom-right, bottom-left.
  const Image img = atlas::renderSprite(
      onlySprite(oneOp(64, 64, R"({"shape": "rect", "rect": [0, 0, 64, 64], "radius": [16, 0, 8, 0], "fill": "#ffffff"})")));
  // The middle of this pixel is (1.5, 1.5), about 20.5 px from the arc's centre at (16, 16), so it
  // lies well outside the 16 px radius.
  EXPECT_EQ(pixel(img, 1, 1)[3], 0);
  EXPECT_EQ(pixel(img, 62, 1)[3], 255);
  EXPECT_EQ(pixel(img, 62, 62)[3], 0);
  EXPECT_EQ(pixel(img, 1, 62)[3], 255);
  // The 8 px corner is rounded less than the 16 px one.
  EXPECT_EQ(pixel(img, 60, 60)[3], 255);
  // Pixel (3, 3) mirrors (60, 60). It is about 17.7 px from its arc's centre, beyond 16, while
  // (60, 60) is about 6.4 px from its own, within 8.
  EXPECT_EQ(pixel(img, 3, 3)[3], 0);
}

// The offset is applied after the scale, so it stays 20 px. Were it scaled too, the bar would be
// centred on x = 74 and pixel (64, 64) would be empty.
TEST(AtlasRender, TransformsMoveRotateAndScaleAShape) {
  // A 60x10 bar turned 90 degrees about its centre and moved 20 px right.
  const Image img = atlas::renderSprite(onlySprite(oneOp(128, 128,
      R"({"shape": "rect", "center": [44, 64], "size": [60, 10], "rotate": 90, "offset": [20, 0], "scale": 1.5, "fill": "#ffffff"})")));
  // Scaled 1.5 about its centre the bar becomes 15 wide and 90 tall, centred on (64, 64).
  EXPECT_EQ(pixel(img, 64, 64)[3], 255);
  // The turned bar spans x 56.5 to 71.5 and y 19 to 109. The probes sit a pixel or more to either
  // side of those edges, so anti-aliasing cannot affect them.
  EXPECT_EQ(pixel(img, 64, 21)[3], 255);
  EXPECT_EQ(pixel(img, 64, 17)[3], 0);
  EXPECT_EQ(pixel(img, 70, 64)[3], 255);
  EXPECT_EQ(pixel(img, 73, 64)[3], 0);
  // Checks the whole area as well, since the probes look at the top and right edges only.
  EXPECT_NEAR(alphaSum(img), 15 * 90, 15 * 90 * 0.01);
}

// The rectangle starts a quarter of the way down the canvas, which tells a gradient over the shape
// from one over the canvas: the latter would leave red near 189 in row 16.
TEST(AtlasRender, GradientRunsTopToBottomAcrossTheShape) {
  const Image img = atlas::renderSprite(onlySprite(
      oneOp(32, 64, R"({"shape": "rect", "rect": [0, 16, 32, 32], "gradient": ["#ff0000", "#0000ff"]})")));
  // Rows 16 and 47 are the first and last the rectangle covers. Their middles lie half a pixel
  // inside the ends of the gradient, about 1.6% of its length, so the limits of 240 and 15 leave
  // room for that.
  const std::uint8_t* top = pixel(img, 16, 16);
  const std::uint8_t* bottom = pixel(img, 16, 47);
  EXPECT_GT(top[0], 240);
  EXPECT_LT(top[2], 15);
  EXPECT_LT(bottom[0], 15);
  EXPECT_GT(bottom[2], 240);
}

// The ops run in order on one canvas: the bordered square with its shadow, then a red band that
// paints only where something is already drawn, then a circle that cuts a hole. The erasing op
// needs no fill.
TEST(AtlasRender, BorderShadowAndBlendModes) {
  const Image img = atlas::renderSprite(onlySprite(R"({"sprites": {"s": {"size": [64, 64], "ops": [
      {"shape": "rect", "rect": [8, 8, 40, 40], "fill": "#ffffff", "border": {"width": 4, "color": "#000000"},
       "shadow": {"offset": [8, 8], "blur": 1, "color": "#00ff00"}},
      {"shape": "rect", "rect": [0, 0, 64, 20], "fill": "#ff0000", "blend": "atop"},
      {"shape": "circle", "center": [28, 36], "radius": 5, "blend": "erase"}]}}})"));
  // The square spans 8 to 48 on both axes, so x = 9 is just inside its left edge and within the 4
  // px border.
  EXPECT_EQ(pixel(img, 9, 30)[0], 0);     // border
  EXPECT_EQ(pixel(img, 24, 30)[0], 255);  // fill
  EXPECT_EQ(pixel(img, 24, 30)[1], 255);
  // The shadow is the square moved by 8 px, reaching to 56, so (52, 52) is past the square but
  // still in the shadow. Green without red rules out the white fill.
  EXPECT_EQ(pixel(img, 52, 52)[1], 255);  // shadow shows beyond the shape
  EXPECT_EQ(pixel(img, 52, 52)[0], 0);
  EXPECT_EQ(pixel(img, 24, 12)[0], 255);  // atop paints over the shape ...
  EXPECT_EQ(pixel(img, 24, 12)[1], 0);
  EXPECT_EQ(pixel(img, 4, 4)[3], 0);      // ... and nowhere else
  EXPECT_EQ(pixel(img, 28, 36)[3], 0);    // erased hole
}

// The probe is two pixels left of the square, which starts at x = 4, so the colour has to spread
// further than the directly adjacent pixel. Alpha must remain 0, or the sprite would visibly grow.
TEST(AtlasRender, TransparentPixelsTakeTheirNeighboursColour) {
  const Image img = atlas::renderSprite(onlySprite(oneOp(16, 16, R"({"shape": "rect", "rect": [4, 4, 8, 8], "fill": "#20c040"})")));
  const std::uint8_t* outside = pixel(img, 2, 8);
  EXPECT_EQ(outside[3], 0);
  EXPECT_EQ(outside[0], 0x20);
  EXPECT_EQ(outside[1], 0xc0);
  EXPECT_EQ(outside[2], 0x40);
}

// Sprite c builds on b, which builds on the template, so size, slice and the swapped colour have
// to pass through two levels. add_ops appends to the inherited ops instead of replacing them.
TEST(AtlasRecipes, TemplatesShareOpsAndSwapColours) {
  const atlas::AtlasRecipe r = atlas::parseRecipes(R"({
    "palette": {"red": "#ff0000", "blue": "#0000ff"},
    "templates": {"base": {"size": [8, 8], "slice": [2, 3, 2, 1], "colors": {"face": "red"},
                           "ops": [{"shape": "rect", "rect": [0, 0, 8, 8], "fill": "face"}]}},
    "sprites": {"a": {"like": "base"}, "b": {"like": "base", "colors": {"face": "blue@0.5"}},
                "c": {"like": "b", "add_ops": [{"shape": "rect", "rect": [0, 0, 4, 8], "fill": "#00ff00"}]}}})",
                                                   "test.json");
  // Has to be an ASSERT, because the sprites are indexed right after it.
  ASSERT_EQ(r.sprites.size(), 3u);  // templates are not sprites
  const Image a = atlas::renderSprite(r.sprites[0]), b = atlas::renderSprite(r.sprites[1]),
              c = atlas::renderSprite(r.sprites[2]);
  EXPECT_EQ(pixel(a, 4, 4)[0], 255);
  EXPECT_EQ(pixel(b, 4, 4)[2], 255);
  EXPECT_EQ(pixel(b, 4, 4)[3], 128);
  // The added green strip covers x 0 to 4 only, so x = 1 shows it and x = 6 still shows the
  // inherited blue.
  EXPECT_EQ(pixel(c, 1, 4)[1], 255);
  EXPECT_EQ(pixel(c, 6, 4)[2], 255);
  EXPECT_EQ(r.sprites[2].slice, (std::array<int, 4>{2, 3, 2, 1}));
}

// Recipe files are read as one set in the given order: later ones may use earlier colours and
// templates, but may not reuse a sprite name, redefine a colour or set the padding.
TEST(AtlasRecipes, LaterFilesUseEarlierColoursAndTemplatesAndNamesStayUnique) {
  const std::string base = R"({"palette": {"red": "#ff0000"},
    "templates": {"dot": {"size": [8, 8], "ops": [{"shape": "rect", "rect": [0, 0, 8, 8], "fill": "red"}]}},
    "sprites": {"a": {"like": "dot"}}})";
  const atlas::AtlasRecipe r = atlas::parseRecipes(
      {{"base.json", base}, {"slap.json", R"({"sprites": {"b": {"like": "dot"}}})"}});
  ASSERT_EQ(r.sprites.size(), 2u);
  // The temporary image lives until the end of this statement, so reading through the pointer is
  // valid here; storing the pointer for later use would not be.
  EXPECT_EQ(pixel(atlas::renderSprite(r.sprites[1]), 4, 4)[0], 255);

  // message is matched as a substring, so it can leave out the end of the text but must include
  // the file name that places the blame on the second file.
  struct Case {
    const char* second;
    const char* message;
  } cases[] = {
      {R"({"sprites": {"a": {"like": "dot"}}})", "slap.json: sprite 'a': name is already used in base.json"},
      {R"({"palette": {"red": "#00ff00"}, "sprites": {"b": {"like": "dot"}}})",
       "slap.json: palette 'red': already named by an earlier recipe file"},
      {R"({"sprites": {"b": {"size": [8, 8], "ops": [{"shape": "rect", "rect": [0, 0, 8, 8], "fill": "teal"}]}}})",
       "slap.json: sprite 'b'"},
      {R"({"padding": 4, "sprites": {"b": {"like": "dot"}}})", "slap.json: only the first recipe file sets"},
  };
  for (const Case& c : cases) {
    try {
      // Parsing and building share the try block, so the error may come from either stage.
      atlas::buildAtlas(atlas::parseRecipes({{"base.json", base}, {"slap.json", c.second}}));
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test.
      ADD_FAILURE() << "accepted " << c.second;
    } catch (const atlas::RecipeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

struct BadRecipe {
  const char* name;
  std::string json;
  std::string where;   // the part of the message that locates the fault
  std::string reason;  // the part that explains it
};

void PrintTo(const BadRecipe& c, std::ostream* os) { *os << c.name; }

class AtlasMalformedRecipe : public ::testing::TestWithParam<BadRecipe> {};

// Building as well as parsing is needed, because some faults appear only later: an op that covers
// no pixel is found when the sprite is drawn. The path is just a label for messages; no such file
// is opened.
TEST_P(AtlasMalformedRecipe, NamesFileSpriteAndReason) {
  const BadRecipe& c = GetParam();
  try {
    atlas::buildAtlas(atlas::parseRecipes(c.json, "content/Atlas/sprites.json"));
    FAIL() << "accepted a malformed recipe";
  } catch (const atlas::RecipeError& e) {
    const std::string msg = e.what();
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the file name.
    EXPECT_EQ(msg.rfind("content/Atlas/sprites.json: ", 0), 0u) << msg;
    EXPECT_NE(msg.find(c.where), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
  }
}

// Puts the faulty sprite next to a sound one named 'ok', so the message has to pick out the right
// one. The palette defines gold, and body is pasted in as raw JSON.
std::string sprite(const std::string& name, const std::string& body) {
  return R"({"palette": {"gold": "#ffcc00"}, "sprites": {"ok": {"size": [8, 8], "ops": [{"shape": "circle", "center": [4, 4], "radius": 3, "fill": "gold"}]}, ")" +
         name + "\": " + body + "}}";
}

// Ops and children are numbered from 1 in messages. In slice_too_big the borders 16 + 16 use up
// the full 32 px, so a middle of exactly zero is rejected too. In off_canvas the second circle
// spans 37 to 43 on a 16 px canvas.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtlasMalformedRecipe,
    ::testing::Values(
        BadRecipe{"bad_json", R"({"sprites": {"a": )", "", "not valid JSON"},
        BadRecipe{"no_sprites", R"({"palette": {}})", "", "no sprites"},
        BadRecipe{"unknown_shape", sprite("coin", R"({"size": [8, 8], "ops": [{"shape": "blob", "fill": "gold"}]})"),
                  "sprite 'coin': op 1", "unknown shape 'blob'"},
        BadRecipe{"typo_key", sprite("coin", R"({"size": [8, 8], "ops": [{"shape": "circle", "center": [4, 4], "radus": 3, "fill": "gold"}]})"),
                  "sprite 'coin': op 1", "unknown key 'radus'"},
        BadRecipe{"missing_radius", sprite("coin", R"({"size": [8, 8], "ops": [{"shape": "circle", "center": [4, 4], "fill": "gold"}]})"),
                  "sprite 'coin': op 1", "missing 'radius'"},
        BadRecipe{"unknown_colour", sprite("key", R"({"size": [8, 8], "ops": [{"shape": "circle", "center": [4, 4], "radius": 3, "fill": "gld"}]})"),
                  "sprite 'key': op 1", "unknown colour 'gld'"},
        BadRecipe{"bad_hex", sprite("key", R"({"size": [8, 8], "ops": [{"shape": "circle", "center": [4, 4], "radius": 3, "fill": "#ff00"}]})"),
                  "sprite 'key'", "bad colour '#ff00'"},
        BadRecipe{"no_paint", sprite("key", R"({"size": [8, 8], "ops": [{"shape": "circle", "center": [4, 4], "radius": 3}]})"),
                  "sprite 'key': op 1", "nothing to paint"},
        BadRecipe{"paint_on_child", sprite("gear", R"({"size": [8, 8], "ops": [{"shape": "union", "fill": "gold", "children": [
                                                  {"shape": "circle", "center": [4, 4], "radius": 3, "fill": "gold"}]}]})"),
                  "sprite 'gear': op 1 (union): child 1", "unknown key 'fill'"},
        BadRecipe{"slice_too_big", sprite("panel", R"({"size": [32, 32], "slice": [16, 4, 16, 4], "ops": [{"shape": "rect", "rect": [0, 0, 32, 32], "fill": "gold"}]})"),
                  "sprite 'panel'", "'slice' borders leave no stretchable middle"},
        BadRecipe{"missing_size", sprite("panel", R"({"ops": [{"shape": "rect", "rect": [0, 0, 32, 32], "fill": "gold"}]})"),
                  "sprite 'panel'", "missing 'size'"},
        BadRecipe{"like_loop", R"({"sprites": {"a": {"like": "b"}, "b": {"like": "a"}}})", "sprite 'a'", "loops back"},
        BadRecipe{"like_unknown", sprite("star", R"({"like": "star_base"})"), "sprite 'star'", "'like' names 'star_base'"},
        BadRecipe{"off_canvas", sprite("dot", R"({"size": [16, 16], "ops": [{"shape": "circle", "center": [4, 4], "radius": 3, "fill": "gold"},
                                                  {"shape": "circle", "center": [40, 40], "radius": 3, "fill": "gold"}]})"),
                  "sprite 'dot': op 2", "covers no pixel"},
        BadRecipe{"inner_above_outer", sprite("star", R"({"size": [16, 16], "ops": [{"shape": "star", "center": [8, 8], "count": 5, "outer": 4, "inner": 6, "fill": "gold"}]})"),
                  "sprite 'star': op 1 (star)", "'inner' must be smaller"},
        BadRecipe{"too_big_for_atlas", R"({"max_size": 64, "sprites": {"big": {"size": [100, 8], "ops": [{"shape": "rect", "rect": [0, 0, 100, 8], "fill": "#ffffff"}]}}})",
                  "", "do not fit in a 64x64 atlas"}),
    [](const auto& info) { return std::string(info.param.name); });

// GoogleTest creates a new fixture for each test, so each one parses its own copy of the recipe
// and cannot disturb the others.
class AtlasBuild : public ::testing::Test {
 protected:
  atlas::AtlasRecipe recipe = atlas::parseRecipes(R"({
    "padding": 2,
    "sprites": {
      "panel": {"size": [40, 30], "slice": [10, 6, 12, 8], "ops": [{"shape": "rect", "rect": [0, 0, 40, 30], "radius": 8, "fill": "#3050a0"}]},
      "white": {"size": [4, 4], "slice": [1, 1, 1, 1], "ops": [{"shape": "rect", "rect": [0, 0, 4, 4], "fill": "#ffffff"}]},
      "dot": {"size": [20, 20], "ops": [{"shape": "circle", "center": [10, 10], "radius": 9, "fill": "#ff8000"}]},
      "bar": {"size": [90, 12], "ops": [{"shape": "rect", "rect": [0, 0, 90, 12], "gradient": ["#00ff00", "#004000"]}]}}})",
                                                 "test.json");
};

// Compares the index with the packed image and with sprites drawn afresh, so a wrong rect and a
// wrong copy both fail.
TEST_F(AtlasBuild, IndexDescribesEverySpriteWithItsSlice) {
  const atlas::Atlas a = atlas::buildAtlas(recipe);
  const auto index = nlohmann::json::parse(atlas::indexJson(a, "Atlas.png"));
  EXPECT_EQ(index["image"], "Atlas.png");
  EXPECT_EQ(index["alpha"], "straight");
  EXPECT_EQ(index["width"], a.image.width);
  EXPECT_EQ(index["height"], a.image.height);
  ASSERT_EQ(index["sprites"].size(), 4u);
  EXPECT_EQ(index["sprites"]["panel"]["slice"], nlohmann::json::parse("[10, 6, 12, 8]"));
  EXPECT_EQ(index["sprites"]["panel"]["size"], nlohmann::json::parse("[40, 30]"));
  EXPECT_EQ(index["sprites"]["white"]["slice"], nlohmann::json::parse("[1, 1, 1, 1]"));
  // A sprite without a slice in its recipe still gets one in the index, as four zeros.
  EXPECT_EQ(index["sprites"]["dot"]["slice"], nlohmann::json::parse("[0, 0, 0, 0]"));
  // Opaque only where every pixel is: the filled rectangles, not the rounded panel or the dot.
  EXPECT_EQ(index["sprites"]["white"].value("opaque", false), true);
  // value() falls back to false when the key is absent, so the index may omit "opaque" for sprites
  // that are not.
  EXPECT_EQ(index["sprites"]["bar"].value("opaque", false), true);
  EXPECT_EQ(index["sprites"]["panel"].value("opaque", false), false);
  EXPECT_EQ(index["sprites"]["dot"].value("opaque", false), false);

  // Every rect in the index holds exactly that sprite's pixels.
  for (const atlas::SpriteRecipe& s : recipe.sprites) {
    SCOPED_TRACE(s.name);
    const auto& r = index["sprites"][s.name]["rect"];
    // Draws the sprite again on its own as the reference. The size checks are ASSERTs because the
    // loops below use this size to read from both images. All four bytes are compared, so the
    // colour under transparent pixels must survive packing as well.
    const Image own = atlas::renderSprite(s);
    ASSERT_EQ(r[2].get<int>(), own.width);
    ASSERT_EQ(r[3].get<int>(), own.height);
    for (int y = 0; y < own.height; ++y)
      for (int x = 0; x < own.width; ++x)
        ASSERT_EQ(std::memcmp(pixel(a.image, r[0].get<int>() + x, r[1].get<int>() + y), pixel(own, x, y), 4), 0)
            << "at " << x << "," << y;
  }
}

TEST_F(AtlasBuild, EdgesAreExtrudedIntoThePadding) {
  const atlas::Atlas a = atlas::buildAtlas(recipe);
  for (const atlas::AtlasEntry& e : a.entries) {
    // The probes expect full alpha, which suits a sprite with solid corners; the rounded panel and
    // the dot have transparent ones.
    if (e.name != "white") continue;
    // The solid square stays solid one pixel beyond its rect, so filtering at its edge does not fade it.
    EXPECT_EQ(pixel(a.image, e.rect.x - 1, e.rect.y)[3], 255);
    // This pixel is diagonal to the bottom right corner, so extruding only along rows and columns
    // would not be enough.
    EXPECT_EQ(pixel(a.image, e.rect.x + e.rect.w, e.rect.y + e.rect.h)[3], 255);
  }
}

TEST_F(AtlasBuild, WritesAPngThatReadsBackTheSame) {
  const atlas::Atlas a = atlas::buildAtlas(recipe);
  const auto dir = std::filesystem::temp_directory_path() / ("lockup_atlas_test_" + std::to_string(::getpid()));
  // Nothing here creates these folders first, so writeAtlas has to make them.
  atlas::writeAtlas(a, dir / "UI", "Atlas", dir / "preview");
  int w = 0, h = 0, n = 0;
  EXPECT_FALSE(std::filesystem::exists(dir / "UI" / "Atlas.png")) << "the PNG is not shipped";
  // The final 4 asks stb_image for RGBA whatever the file holds, which gives the same layout as
  // the atlas image; n receives the channel count of the file itself.
  unsigned char* png = stbi_load((dir / "preview" / "Atlas.png").c_str(), &w, &h, &n, 4);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(w, a.image.width);
  EXPECT_EQ(h, a.image.height);
  EXPECT_EQ(std::memcmp(png, a.image.rgba.data(), a.image.rgba.size()), 0);
  stbi_image_free(png);
  EXPECT_TRUE(std::filesystem::exists(dir / "UI" / "Atlas.json"));
  EXPECT_FALSE(std::filesystem::exists(dir / "preview" / "Atlas.png.tmp"));
  // The deflated quick copy the game reads holds the same pixels, and the index names it.
  std::ifstream in(dir / "UI" / "Atlas.qoiz", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int size = 0;
  char* quick = stbi_zlib_decode_malloc(packed.data(), int(packed.size()), &size);
  ASSERT_TRUE(quick) << "a zlib stream";
  std::vector<uint8_t> rgba;
  std::string error;
  const bool decoded = engine::qoi::Decode(reinterpret_cast<const uint8_t*>(quick), size_t(size), rgba, w, h, error);
  // Freed before the ASSERT below, which returns on failure and would otherwise leak the buffer.
  // The decoded pixels are in rgba by now.
  stbi_image_free(quick);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(w, a.image.width);
  EXPECT_EQ(h, a.image.height);
  // Compared inside EXPECT_TRUE so that a mismatch does not print the pixel vectors.
  EXPECT_TRUE(rgba == a.image.rgba);
  std::ifstream index(dir / "UI" / "Atlas.json");
  EXPECT_EQ(nlohmann::json::parse(index)["image"], "Atlas.qoiz");
  std::filesystem::remove_all(dir);
}

// Each recipe file's sprites go to a page named after it unless it names the page to join; every
// page is its own image holding exactly its sprites.
TEST(AtlasPages, EachFileFillsItsPageAndTheIndexPlacesEverySpriteOnIt) {
  const char* dot = R"({"size": [20, 20], "ops": [{"shape": "circle", "center": [10, 10], "radius": 9, "fill": "#ff8000"}]})";
  // The std::string around the first literal is needed because two character pointers cannot be
  // added.
  const std::string base = std::string(R"({"padding": 2, "sprites": {"coin": )") + dot + "}}";
  const std::string shared = std::string(R"({"page": "base", "sprites": {"gear": )") + dot + "}}";
  const std::string store = std::string(R"({"sprites": {"skin_a": )") + dot + R"(, "skin_b": )" + dot + "}}";
  const atlas::AtlasRecipe recipe =
      atlas::parseRecipes({{"Atlas/base.json", base}, {"Atlas/shared.json", shared}, {"Atlas/store.json", store}});
  // shared.json joins "base", so three files give two pages, named after the files without folder
  // or extension.
  EXPECT_EQ(recipe.pages, (std::vector<std::string>{"base", "store"}));
  const atlas::Atlas a = atlas::buildAtlas(recipe);
  // The first page is a.image and pages holds the rest, so an entry with page 1 refers to
  // a.pages[0].
  ASSERT_EQ(a.pages.size(), 1u);
  EXPECT_EQ(a.pages[0].name, "store");
  std::map<std::string, int> pageOf;
  for (const atlas::AtlasEntry& e : a.entries) pageOf[e.name] = e.page;
  EXPECT_EQ(pageOf, (std::map<std::string, int>{{"coin", 0}, {"gear", 0}, {"skin_a", 1}, {"skin_b", 1}}));
  // Two 20 px sprites with 2 px padding: page 0 and the store page each just hold their two.
  for (const atlas::Image* image : {&a.image, &a.pages[0].image}) {
    // Comparing areas accepts the sprites side by side or stacked. Four sprites would need at
    // least 4 * 400 = 1600 px, above the limit of 1344, so neither page can also hold the other's.
    EXPECT_LE(image->width * image->height, 48 * 28);
    EXPECT_GE(image->width * image->height, 44 * 24);
  }

  const auto index = nlohmann::json::parse(atlas::indexJson(a, "Atlas.qoiz"));
  ASSERT_EQ(index["pages"].size(), 1u);
  // The page name goes between the base name and the extension of the main image.
  EXPECT_EQ(index["pages"][0]["image"], "Atlas-store.qoiz");
  EXPECT_EQ(index["pages"][0]["width"], a.pages[0].image.width);
  EXPECT_EQ(index["sprites"]["skin_b"]["page"], 1);
  // Uses contains because the index is const, and looking up a missing key with [] is not allowed
  // there.
  EXPECT_FALSE(index["sprites"]["coin"].contains("page")) << "page 0 reads as before";

  const auto dir = std::filesystem::temp_directory_path() / ("lockup_atlas_pages_" + std::to_string(::getpid()));
  // Created here because the leftover files must exist before writeAtlas runs.
  std::filesystem::create_directories(dir);
  // Covers a page no longer in the recipes and the .qoi form of both current images. Each
  // temporary stream closes at the end of its statement, so the files are complete before the
  // atlas is written.
  for (const char* stale : {"Atlas-gone.qoiz", "Atlas.qoi", "Atlas-store.qoi"})
    std::ofstream(dir / stale) << "a page an older build made";
  atlas::writeAtlas(a, dir, "Atlas");
  EXPECT_TRUE(std::filesystem::exists(dir / "Atlas.qoiz"));
  EXPECT_TRUE(std::filesystem::exists(dir / "Atlas-store.qoiz"));
  EXPECT_TRUE(std::filesystem::exists(dir / "Atlas.json"));
  for (const char* stale : {"Atlas-gone.qoiz", "Atlas.qoi", "Atlas-store.qoi"})
    EXPECT_FALSE(std::filesystem::exists(dir / stale)) << stale << ": stale pages are removed";
  std::filesystem::remove_all(dir);

  // A page name becomes part of a file name, as in Atlas-store.qoiz, where a slash would point
  // into another folder.
  EXPECT_THROW(atlas::parseRecipes({{"Atlas/base.json", base}, {"x.json", R"({"page": "a/b", "sprites": {}})"}}),
               atlas::RecipeError);
}

TEST(AtlasContent, EverySpriteTheScreensNeedIsDrawn) {
  const char* root = std::getenv("LOCKUP_CONTENT");
  // Stops the test here, as a path cannot be built from a null pointer.
  ASSERT_NE(root, nullptr) << "LOCKUP_CONTENT is not set";
  const atlas::Atlas a = atlas::buildAtlas(atlas::loadRecipes(std::filesystem::path(root) / "Atlas" / "sprites.json"));
  std::set<std::string> names;
  for (const atlas::AtlasEntry& e : a.entries) names.insert(e.name);
  // Sprites beyond this list are accepted; only a missing name fails, and the loop reports each
  // one.
  for (const char* n : {"panel", "panel_dark", "button_green", "button_orange", "button_blue", "button_grey", "button_red",
                        "icon_video", "badge_video", "coin", "key", "heart", "heart_empty", "star", "star_empty", "dot",
                        "dot_empty", "arrow_left", "arrow_right", "icon_settings", "icon_close", "icon_sound_on",
                        "icon_sound_off", "icon_vibrate", "icon_store", "icon_lock", "icon_check", "icon_hand", "bar_bg",
                        "bar_fill", "circle", "white", "glow", "ribbon"})
    EXPECT_TRUE(names.count(n)) << n;
  // Stretchable sprites carry a slice.
  for (const atlas::AtlasEntry& e : a.entries)
    if (e.name.rfind("button_", 0) == 0 || e.name.rfind("panel", 0) == 0 || e.name.rfind("bar_", 0) == 0) {
      // Fails only if the four borders are all zero; a single non-zero border is enough to pass.
      EXPECT_NE(e.slice, (std::array<int, 4>{})) << e.name;
    }
}

}  // namespace
