/*
 * Turns recipe JSON into an AtlasRecipe, throwing RecipeError at the first problem found. Work
 * runs in two stages on one Parser: parse() first reads the files in order into shared tables of
 * colours and definitions, then builds the sprites from those tables. For a sprite, resolve()
 * flattens its "like" chain, sprite() checks size and slice, op() reads the paint and shape() the
 * geometry, calling itself for child shapes. The tables hold pointers into the parsed documents,
 * so these must stay alive and unchanged until the last sprite is built.
 */
#include "tools/atlas/recipe.h"
#include "tools/common/recipe_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <list>
#include <map>
#include <numbers>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace atlas {
namespace {

using nlohmann::json;

// Multiplies degrees into radians: 90 * kDegrees is about 1.571. Recipes give angles in degrees,
// and shape() converts them as it reads them.
constexpr float kDegrees = std::numbers::pi_v<float> / 180;

// Several recipe words can share a kind. "star" and "ngon" become polygons because shape() works
// out their corners, and "line" is a polyline of two points.
const std::map<std::string, ShapeKind, std::less<>> kKinds = {
    {"rect", ShapeKind::Rect},         {"circle", ShapeKind::Circle},       {"ellipse", ShapeKind::Ellipse},
    {"polygon", ShapeKind::Polygon},   {"star", ShapeKind::Polygon},        {"ngon", ShapeKind::Polygon},
    {"line", ShapeKind::Polyline},     {"polyline", ShapeKind::Polyline},   {"arc", ShapeKind::Arc},
    {"union", ShapeKind::Union},       {"subtract", ShapeKind::Subtract},   {"intersect", ShapeKind::Intersect},
    {"repeat", ShapeKind::Repeat},
};

// The keys each shape word takes besides the modifiers. shape() looks a word up here with at()
// once kKinds has accepted it, so a word added there needs an entry here too, or std::out_of_range
// escapes instead of a RecipeError.
const std::map<std::string, std::set<std::string>, std::less<>> kShapeKeys = {
    {"rect", {"rect", "center", "size", "radius"}},
    {"circle", {"center", "radius"}},
    {"ellipse", {"center", "radii"}},
    {"polygon", {"points"}},
    {"star", {"center", "count", "outer", "inner", "angle"}},
    {"ngon", {"center", "count", "radius", "angle"}},
    {"line", {"from", "to", "width"}},
    {"polyline", {"points", "width", "closed"}},
    {"arc", {"center", "radius", "from", "to", "width"}},
    {"union", {"children", "smooth"}},
    {"subtract", {"children"}},
    {"intersect", {"children"}},
    {"repeat", {"center", "count", "children"}},
};
// Modifiers are accepted on a shape at any depth, while the paint keys below are accepted only on
// the op itself.
const std::set<std::string> kModifierKeys = {"shape", "rotate", "pivot", "offset", "scale", "round", "outline"};
const std::set<std::string> kPaintKeys = {"fill", "gradient", "radial", "border", "shadow", "feather", "opacity", "blend"};
const std::set<std::string> kSpriteKeys = {"like", "size", "slice", "colors", "ops", "add_ops"};

// A sprite definition after following "like".
struct Resolved {
  // A null size or slice means that no definition in the chain has given one. The ops start as an
  // empty array, so "add_ops" also works when nothing has set "ops".
  json size, slice, ops = json::array();
  // Colours stay as text until the ops are read. A sprite that overrides one colour name therefore
  // recolours the inherited ops that use it.
  std::map<std::string, std::string, std::less<>> colors;
};

// The cast matters because std::isalnum is undefined for negative values, which a plain char can
// hold for bytes above 127.
bool validPageName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

// Holds the state of a single parse. The tables are not cleared, so a second parse() on the same
// object would clash with the names of the first; parseRecipes makes a new Parser per call.
class Parser : tools::RecipeReader<RecipeError> {
 public:
  using RecipeReader::RecipeReader;

  // Every file adds palette colours, templates and sprites; a name may be given once across
  // all of them. Later files may use the earlier files' colours and templates. The first file
  // sets padding and size.
  AtlasRecipe parse(const std::vector<RecipeText>& files) {
    if (files.empty()) fail("", "no recipe files");
    AtlasRecipe recipe;
    for (size_t i = 0; i < files.size(); ++i) {
      file_ = files[i].file;
      // Joins the names for messages: files a.json and b.json give "a.json, b.json".
      recipe.file += (i ? ", " : "") + file_;
      docs_.emplace_back();
      json& root = docs_.back();
      try {
        root = json::parse(files[i].text);
      } catch (const json::parse_error& e) {
        fail("", std::string("not valid JSON: ") + e.what());
      }
      if (!root.is_object()) fail("", "the top level must be an object");
      for (auto& [key, value] : root.items())
        if (key != "padding" && key != "max_size" && key != "palette" && key != "templates" && key != "sprites" &&
            key != "page")
          fail("", "unknown top-level key '" + key + "'");
      // Without a "page" key the file's stem names the page: "ui/icons.json" gives "icons". A stem
      // with other characters, such as a space, falls back to "main", whereas a bad explicit
      // "page" is an error.
      std::string page = std::filesystem::path(file_).stem().string();
      if (root.contains("page")) {
        if (!root["page"].is_string() || !validPageName(root["page"].get<std::string>()))
          fail("", "'page' must be a name of letters, digits, '_' or '-'");
        page = root["page"].get<std::string>();
      }
      if (!validPageName(page)) page = "main";
      auto known = std::find(recipe.pages.begin(), recipe.pages.end(), page);
      // For a page not seen before, this distance equals the current page count, which is the
      // index push_back gives it below. Files that name the same page share one index.
      const int pageIndex = int(known - recipe.pages.begin());
      if (known == recipe.pages.end()) recipe.pages.push_back(page);
      if (i == 0) {
        if (root.contains("padding")) recipe.padding = intIn(root["padding"], 1, 64, "", "padding");
        if (root.contains("max_size")) recipe.maxSize = intIn(root["max_size"], 64, 16384, "", "max_size");
      } else if (root.contains("padding") || root.contains("max_size")) {
        fail("", "only the first recipe file sets 'padding' and 'max_size'");
      }
      if (root.contains("palette")) {
        if (!root["palette"].is_object()) fail("", "'palette' must be an object of name: colour");
        // Stores the whole section before resolving anything, so that one entry can refer to
        // another whichever comes first.
        for (auto& [name, value] : root["palette"].items()) {
          if (!value.is_string()) fail("palette '" + name + "'", "a colour must be a string");
          if (palette_.count(name)) fail("palette '" + name + "'", "already named by an earlier recipe file");
          palette_[name] = value.get<std::string>();
        }
        // Check every entry resolves now, so a bad palette is reported once and clearly.
        for (auto& [name, value] : root["palette"].items()) colour(value, {}, "palette '" + name + "'");
      }
      // Templates and sprites share one set of names, which lets "like" name either of them. Their
      // contents are not checked here but in resolve(), so a template that no sprite leads to is
      // checked only for its name.
      for (const char* section : {"templates", "sprites"}) {
        if (!root.contains(section)) continue;
        if (!root[section].is_object()) fail("", std::string("'") + section + "' must be an object of name: sprite");
        for (auto& [name, value] : root[section].items()) {
          if (auto it = origin_.find(name); it != origin_.end())
            fail("sprite '" + name + "'", it->second == file_ ? "name is used by both a template and a sprite"
                                                              : "name is already used in " + it->second);
          // Keeps a pointer rather than a copy, so root must not gain or lose entries after this.
          // The [] lookups above are guarded by contains(), as [] on a missing key would insert
          // one.
          defs_[name] = &value;
          origin_[name] = file_;
        }
      }
      // Only the first file has to bring sprites; a later one may add just colours or templates.
      if (i == 0 && (!root.contains("sprites") || root["sprites"].empty())) fail("", "no sprites");
      if (root.contains("sprites"))
        for (auto& [name, value] : root["sprites"].items()) {
          spriteNames_.push_back(name);
          pageOf_[name] = pageIndex;
        }
    }
    // Runs after all files are read, so the complete tables are available. file_ still holds the
    // last file read and is set back to the one that declared the sprite.
    for (const std::string& name : spriteNames_) {
      file_ = origin_.at(name);
      recipe.sprites.push_back(sprite(name));
      recipe.sprites.back().page = pageOf_.at(name);
    }
    // Names are unique across files, so this order does not depend on the order in which the files
    // were given.
    std::sort(recipe.sprites.begin(), recipe.sprites.end(),
              [](const SpriteRecipe& a, const SpriteRecipe& b) { return a.name < b.name; });
    return recipe;
  }

 private:
  // Resolves the base first and then lays this definition over it. Size, slice and ops replace
  // what was inherited, while "add_ops" and "colors" extend it. The chain collects the names
  // visited: if a is like b and b is like a, the third call finds a already listed and fails
  // instead of recursing forever. Callers must pass a name that is in defs_.
  Resolved resolve(const std::string& name, std::vector<std::string>& chain) {
    const std::string where = "sprite '" + name + "'";
    if (std::find(chain.begin(), chain.end(), name) != chain.end()) fail(where, "'like' loops back to itself");
    chain.push_back(name);
    const json& def = *defs_.at(name);
    if (!def.is_object()) fail(where, "a sprite must be an object");
    for (auto& [key, value] : def.items())
      if (!kSpriteKeys.count(key)) fail(where, "unknown key '" + key + "'");

    Resolved r;
    if (def.contains("like")) {
      if (!def["like"].is_string()) fail(where, "'like' must name a template or sprite");
      const std::string base = def["like"].get<std::string>();
      if (!defs_.count(base)) fail(where, "'like' names '" + base + "', which is neither a template nor a sprite");
      r = resolve(base, chain);
    }
    if (def.contains("size")) r.size = def["size"];
    // A null "slice" here drops an inherited one, because sprite() treats null as absent.
    if (def.contains("slice")) r.slice = def["slice"];
    if (def.contains("ops")) r.ops = def["ops"];
    // Comes after "ops", so the additions are drawn last: inherited ops [a, b] with "add_ops" [c]
    // give [a, b, c]. A definition with both keys appends to its own list.
    if (def.contains("add_ops")) {
      if (!def["add_ops"].is_array()) fail(where, "'add_ops' must be a list of ops");
      for (const json& op : def["add_ops"]) r.ops.push_back(op);
    }
    if (def.contains("colors")) {
      if (!def["colors"].is_object()) fail(where, "'colors' must be an object of name: colour");
      // Merges name by name: colours that this definition doesn't mention keep their inherited
      // text.
      for (auto& [key, value] : def["colors"].items()) {
        if (!value.is_string()) fail(where, "colour '" + key + "' must be a string");
        r.colors[key] = value.get<std::string>();
      }
    }
    return r;
  }

  // Builds one sprite from its flattened definition. Checks that need the combined result, such as
  // a missing size or borders too wide for it, belong here and not in resolve(), where a base may
  // be incomplete.
  SpriteRecipe sprite(const std::string& name) {
    std::vector<std::string> chain;
    const Resolved r = resolve(name, chain);
    const std::string where = "sprite '" + name + "'";
    SpriteRecipe s;
    s.name = name;
    if (r.size.is_null()) fail(where, "missing 'size' [width, height]");
    if (!r.size.is_array() || r.size.size() != 2) fail(where, "'size' must be [width, height]");
    s.width = intIn(r.size[0], 1, 2048, where, "width");
    s.height = intIn(r.size[1], 1, 2048, where, "height");
    if (!r.slice.is_null()) {
      if (!r.slice.is_array() || r.slice.size() != 4) fail(where, "'slice' must be [left, bottom, right, top]");
      for (int i = 0; i < 4; ++i) s.slice[i] = intIn(r.slice[i], 0, 2048, where, "slice");
      // Left plus right must stay below the width, and bottom plus top below the height. Borders
      // of 16 and 16 fail in a sprite 32 wide but pass at 33, which leaves one column to stretch.
      if (s.slice[0] + s.slice[2] >= s.width || s.slice[1] + s.slice[3] >= s.height)
        fail(where, "'slice' borders leave no stretchable middle in a " + std::to_string(s.width) + "x" +
                        std::to_string(s.height) + " sprite");
    }
    if (!r.ops.is_array() || r.ops.empty()) fail(where, "no ops to draw");
    // Must be set before the ops are read, since shape() uses it as the pivot of shapes that have
    // no centre of their own.
    center_ = {s.width / 2.f, s.height / 2.f};
    for (size_t i = 0; i < r.ops.size(); ++i) s.ops.push_back(op(r.ops[i], r.colors, where + ": op " + std::to_string(i + 1)));
    return s;
  }

  // Reads the shape first, which also rejects unknown keys for the whole op, so the code below
  // only has to look for the paint keys it knows.
  Op op(const json& j, const std::map<std::string, std::string, std::less<>>& colors, const std::string& where) {
    if (!j.is_object()) fail(where, "an op must be an object");
    Op o;
    o.shape = shape(j, where, true);
    Paint& p = o.paint;
    // Read before the fills are counted, because only an erasing op may leave out its fill. Its
    // colour list then stays empty, and the renderer uses opaque white so that coverage and
    // opacity alone decide how much is cut.
    if (j.contains("blend")) {
      const std::string b = str(j["blend"], where, "blend");
      if (b == "over") p.blend = Blend::Over;
      else if (b == "atop") p.blend = Blend::Atop;
      else if (b == "erase") p.blend = Blend::Erase;
      else fail(where, "unknown blend '" + b + "' (expected over, atop or erase)");
    }
    int fills = int(j.contains("fill")) + int(j.contains("gradient")) + int(j.contains("radial"));
    if (fills > 1) fail(where, "give only one of 'fill', 'gradient' and 'radial'");
    if (fills == 0 && p.blend != Blend::Erase) fail(where, "nothing to paint: give 'fill', 'gradient' or 'radial'");
    if (j.contains("fill")) p.colors.push_back(colour(j["fill"], colors, where));
    if (j.contains("gradient")) {
      const json& g = j["gradient"];
      if (!g.is_array() || g.size() < 2) fail(where, "'gradient' must list two or more colours, top first");
      for (const json& c : g) p.colors.push_back(colour(c, colors, where));
    }
    if (j.contains("radial")) {
      const json& g = j["radial"];
      const std::string w = where + ": radial";
      expectKeys(g, {"center", "radius", "colors"}, w);
      p.radial = true;
      p.radialCenter = vec2(need(g, "center", w), w, "center");
      p.radialRadius = positive(need(g, "radius", w), w, "radius");
      const json& stops = need(g, "colors", w);
      if (!stops.is_array() || stops.size() < 2) fail(w, "'colors' must list two or more colours, centre first");
      for (const json& c : stops) p.colors.push_back(colour(c, colors, w));
    }
    if (j.contains("border")) {
      const std::string w = where + ": border";
      expectKeys(j["border"], {"width", "color"}, w);
      p.borderWidth = positive(need(j["border"], "width", w), w, "width");
      p.border = colour(need(j["border"], "color", w), colors, w);
    }
    if (j.contains("shadow")) {
      const json& s = j["shadow"];
      const std::string w = where + ": shadow";
      expectKeys(s, {"offset", "blur", "spread", "color"}, w);
      // Only the colour is required. The spread may be negative, which makes the shadow smaller
      // than the shape.
      p.shadow = true;
      if (s.contains("offset")) p.shadowOffset = vec2(s["offset"], w, "offset");
      if (s.contains("blur")) p.shadowBlur = nonNegative(s["blur"], w, "blur");
      if (s.contains("spread")) p.shadowSpread = number(s["spread"], w, "spread");
      p.shadowColor = colour(need(s, "color", w), colors, w);
    }
    // Zero or less is an error, but a value between 0 and 1 is raised to 1: 0.5 becomes 1. The
    // renderer divides by the feather and treats 1 as plain anti-aliasing.
    if (j.contains("feather")) p.feather = std::max(1.f, positive(j["feather"], where, "feather"));
    if (j.contains("opacity")) {
      p.opacity = number(j["opacity"], where, "opacity");
      if (p.opacity < 0 || p.opacity > 1) fail(where, "'opacity' must be between 0 and 1");
    }
    return o;
  }

  // Reads one shape and, for the combining kinds, its children. Only an op passes topLevel as
  // true; this is what lets paint keys through.
  Shape shape(const json& j, const std::string& where, bool topLevel) {
    if (!j.is_object()) fail(where, "a shape must be an object");
    if (!j.contains("shape")) fail(where, "missing 'shape' (rect, circle, ellipse, polygon, star, ngon, line, polyline, arc, union, subtract, intersect or repeat)");
    const std::string kind = str(j["shape"], where, "shape");
    auto k = kKinds.find(kind);
    if (k == kKinds.end()) fail(where, "unknown shape '" + kind + "'");
    const std::string w = where + " (" + kind + ")";
    for (auto& [key, value] : j.items()) {
      if (kShapeKeys.at(kind).count(key) || kModifierKeys.count(key)) continue;
      if (topLevel && kPaintKeys.count(key)) continue;
      fail(w, "unknown key '" + key + "'" + (kPaintKeys.count(key) ? " (paint goes on the op, not on a child shape)" : ""));
    }

    Shape s;
    s.kind = k->second;
    // Tells the transform code below whether s.center can serve as the default pivot. The branches
    // without a "center" key clear it.
    bool hasCenter = true;
    if (kind == "rect") {
      if (j.contains("rect")) {
        if (j.contains("center") || j.contains("size")) fail(w, "give either 'rect' or 'center' and 'size'");
        const json& r = j["rect"];
        if (!r.is_array() || r.size() != 4) fail(w, "'rect' must be [x, y, width, height]");
        float x = number(r[0], w, "rect"), y = number(r[1], w, "rect");
        float rw = positive(r[2], w, "rect width"), rh = positive(r[3], w, "rect height");
        // Converts a corner and a size to a centre and half extents: [2, 4, 10, 6] gives centre
        // (7, 7) and half (5, 3).
        s.center = {x + rw / 2, y + rh / 2};
        s.half = {rw / 2, rh / 2};
      } else {
        s.center = vec2(need(j, "center", w), w, "center");
        Vec2 size = vec2(need(j, "size", w), w, "size");
        if (size.x <= 0 || size.y <= 0) fail(w, "'size' must be positive");
        s.half = {size.x / 2, size.y / 2};
      }
      if (j.contains("radius")) {
        const json& r = j["radius"];
        if (r.is_array()) {
          if (r.size() != 4) fail(w, "'radius' must be a number or [top-left, top-right, bottom-right, bottom-left]");
          for (int i = 0; i < 4; ++i) s.corners[i] = nonNegative(r[i], w, "radius");
        } else {
          s.corners.fill(nonNegative(r, w, "radius"));
        }
      }
    } else if (kind == "circle") {
      s.center = vec2(need(j, "center", w), w, "center");
      s.radius = positive(need(j, "radius", w), w, "radius");
    } else if (kind == "ellipse") {
      s.center = vec2(need(j, "center", w), w, "center");
      s.half = vec2(need(j, "radii", w), w, "radii");
      if (s.half.x <= 0 || s.half.y <= 0) fail(w, "'radii' must be positive");
    } else if (kind == "polygon") {
      s.points = points(need(j, "points", w), 3, w);
      hasCenter = false;
    } else if (kind == "star" || kind == "ngon") {
      s.center = vec2(need(j, "center", w), w, "center");
      const int count = intIn(need(j, "count", w), 3, 64, w, "count");
      // The default of -90 degrees puts the first corner straight above the centre, as y grows
      // downwards.
      const float angle = (j.contains("angle") ? number(j["angle"], w, "angle") : -90.f) * kDegrees;
      const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(count);
      if (kind == "star") {
        const float outer = positive(need(j, "outer", w), w, "outer");
        const float inner = positive(need(j, "inner", w), w, "inner");
        if (inner >= outer) fail(w, "'inner' must be smaller than 'outer'");
        for (int i = 0; i < count; ++i) {
          // Outer and inner corners alternate, the inner ones half a step further on. With count 5
          // the step is 72 degrees, so the points lie at -90, -54, -18 and so on, ten in all.
          // Pushing them in this order makes the outline run round the star.
          s.points.push_back(polar(s.center, outer, angle + step * i));
          s.points.push_back(polar(s.center, inner, angle + step * (i + 0.5f)));
        }
      } else {
        const float radius = positive(need(j, "radius", w), w, "radius");
        for (int i = 0; i < count; ++i) s.points.push_back(polar(s.center, radius, angle + step * i));
      }
    } else if (kind == "line") {
      s.points = {vec2(need(j, "from", w), w, "from"), vec2(need(j, "to", w), w, "to")};
      s.width = positive(need(j, "width", w), w, "width");
      hasCenter = false;
    } else if (kind == "polyline") {
      s.points = points(need(j, "points", w), 2, w);
      if (j.contains("closed")) {
        if (!j["closed"].is_boolean()) fail(w, "'closed' must be true or false");
        // Closes the line by repeating its first point, so three points become four and the last
        // segment leads back to the start.
        if (j["closed"].get<bool>()) s.points.push_back(s.points.front());
      }
      s.width = positive(need(j, "width", w), w, "width");
      hasCenter = false;
    } else if (kind == "arc") {
      s.center = vec2(need(j, "center", w), w, "center");
      s.radius = positive(need(j, "radius", w), w, "radius");
      s.width = positive(need(j, "width", w), w, "width");
      s.arcFrom = number(need(j, "from", w), w, "from") * kDegrees;
      s.arcTo = number(need(j, "to", w), w, "to") * kDegrees;
      // An arc across the zero direction has to be written with a growing angle: 350 to 370, not
      // 350 to 10. The small tolerance lets a full 360 degrees pass despite float rounding in the
      // conversion to radians.
      if (s.arcTo <= s.arcFrom || s.arcTo - s.arcFrom > 2 * std::numbers::pi_v<float> + 1e-4f)
        fail(w, "'to' must be after 'from' and at most 360 degrees on");
    } else {
      const json& children = need(j, "children", w);
      if (!children.is_array() || children.empty()) fail(w, "'children' must be a non-empty list of shapes");
      // The message path grows with the nesting, as in "op 1 (union): child 2 (circle)". Children
      // are read with topLevel false, so they cannot carry paint.
      for (size_t i = 0; i < children.size(); ++i)
        s.children.push_back(shape(children[i], w + ": child " + std::to_string(i + 1), false));
      if (kind == "union" && j.contains("smooth")) s.smooth = nonNegative(j["smooth"], w, "smooth");
      if (kind == "repeat") {
        s.center = vec2(need(j, "center", w), w, "center");
        s.count = intIn(need(j, "count", w), 1, 64, w, "count");
      } else {
        hasCenter = false;
      }
    }

    if (j.contains("rotate") || j.contains("scale") || j.contains("offset") || j.contains("pivot")) {
      s.transformed = true;
      // An explicit pivot wins, then the shape's own centre, then the middle of the sprite. A
      // rotated polygon in a 64x32 sprite thus turns about (32, 16) unless told otherwise.
      s.pivot = j.contains("pivot") ? vec2(j["pivot"], w, "pivot") : hasCenter ? s.center : center_;
      if (j.contains("offset")) s.offset = vec2(j["offset"], w, "offset");
      if (j.contains("scale")) s.scale = positive(j["scale"], w, "scale");
      const float a = j.contains("rotate") ? number(j["rotate"], w, "rotate") * kDegrees : 0.f;
      // The angle is kept only as its cosine and sine, which are 1 and 0 when "rotate" is absent.
      s.rotateCos = std::cos(a);
      s.rotateSin = std::sin(a);
    }
    // May be zero or negative, unlike "outline", which must be positive.
    if (j.contains("round")) s.round = number(j["round"], w, "round");
    if (j.contains("outline")) s.outline = positive(j["outline"], w, "outline");
    return s;
  }

  static Vec2 polar(Vec2 c, float r, float a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

  // The caller sets the minimum: three points for a polygon, two for a polyline.
  std::vector<Vec2> points(const json& j, size_t least, const std::string& where) const {
    if (!j.is_array() || j.size() < least)
      fail(where, "'points' must list at least " + std::to_string(least) + " [x, y] pairs");
    std::vector<Vec2> out;
    for (const json& p : j) out.push_back(vec2(p, where, "points"));
    return out;
  }

  // Resolves "#rrggbb", "#rrggbbaa" or a colour name, optionally followed by "@alpha".
  Rgba colour(const json& j, const std::map<std::string, std::string, std::less<>>& local, const std::string& where,
              int depth = 0) const {
    if (!j.is_string()) fail(where, "a colour must be a string such as \"#ff8800\" or a palette name");
    std::string text = j.get<std::string>();
    float alpha = 1;
    if (auto at = text.find('@'); at != std::string::npos) {
      try {
        size_t used = 0;
        alpha = std::stof(text.substr(at + 1), &used);
        // std::stof stops quietly at the first character it can't use, so "0.5x" would pass as 0.5
        // without this check. The exception is caught just below and gives the same message as
        // text that is no number at all.
        if (used != text.size() - at - 1) throw std::invalid_argument("");
      } catch (const std::exception&) {
        fail(where, "bad alpha in colour '" + text + "'");
      }
      if (alpha < 0 || alpha > 1) fail(where, "alpha in colour '" + text + "' must be between 0 and 1");
      text.resize(at);
    }
    Rgba c;
    if (!text.empty() && text[0] == '#') {
      const std::string hex = text.substr(1);
      if ((hex.size() != 6 && hex.size() != 8) || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        fail(where, "bad colour '" + text + "' (expected #rrggbb or #rrggbbaa)");
      // Reads two hex digits as 0..1: in "ff8800", byte(2) reads "88", which is 136, and gives
      // about 0.533.
      auto byte = [&](size_t i) { return static_cast<float>(std::stoi(hex.substr(i, 2), nullptr, 16)) / 255.f; };
      c = {byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : 1.f};
    } else {
      // Stops loops such as a naming b and b naming a. Depths 0 to 8 allow nine names in a row; a
      // longer chain is reported as a loop even if it would end. A hex colour is accepted at any
      // depth.
      if (depth > 8) fail(where, "colour '" + text + "' refers to itself");
      // The sprite's own colours come before the palette, so they can replace a palette colour
      // under the same name.
      if (auto it = local.find(text); it != local.end()) {
        // A sprite's own colour may name palette colours but not, say, itself.
        auto rest = local;
        rest.erase(text);
        c = colour(json(it->second), rest, where, depth + 1);
      } else if (auto p = palette_.find(text); p != palette_.end()) {
        // Passes no local colours: a palette entry that names another colour means the palette's
        // one, whatever the sprite has overridden.
        c = colour(json(p->second), {}, where, depth + 1);
      } else {
        fail(where, "unknown colour '" + text + "' (not in the palette or the sprite's colors)");
      }
    }
    c.a *= alpha;
    return c;
  }

  float number(const json& j, const std::string& where, const char* what) const {
    if (!j.is_number()) fail(where, std::string("'") + what + "' must be a number");
    const float v = j.get<float>();
    // A valid JSON number such as 1e300 is too large for a float; this catches the infinity it
    // turns into.
    if (!std::isfinite(v)) fail(where, std::string("'") + what + "' must be finite");
    return v;
  }
  float positive(const json& j, const std::string& where, const char* what) const {
    const float v = number(j, where, what);
    if (v <= 0) fail(where, std::string("'") + what + "' must be greater than 0");
    return v;
  }
  float nonNegative(const json& j, const std::string& where, const char* what) const {
    const float v = number(j, where, what);
    if (v < 0) fail(where, std::string("'") + what + "' must not be negative");
    return v;
  }
  // A number written as 4.0 is refused, as JSON reads it as floating point. The value is compared
  // as a long long before it is narrowed, so 5000000000 fails the range check instead of wrapping
  // into it.
  int intIn(const json& j, int lo, int hi, const std::string& where, const char* what) const {
    if (!j.is_number_integer()) fail(where, std::string("'") + what + "' must be a whole number");
    const auto v = j.get<long long>();
    if (v < lo || v > hi)
      fail(where, std::string("'") + what + "' must be between " + std::to_string(lo) + " and " + std::to_string(hi));
    return static_cast<int>(v);
  }
  Vec2 vec2(const json& j, const std::string& where, const char* what) const {
    if (!j.is_array() || j.size() != 2) fail(where, std::string("'") + what + "' must be [x, y]");
    return {number(j[0], where, what), number(j[1], where, what)};
  }

  // Values are unresolved text, which colour() follows at each use.
  std::map<std::string, std::string, std::less<>> palette_;
  std::map<std::string, const json*> defs_;
  std::map<std::string, std::string> origin_;  // sprite or template name -> its recipe file
  std::map<std::string, int> pageOf_;          // sprite name -> its page
  std::vector<std::string> spriteNames_;
  // A list, because adding a document must not move the earlier ones that defs_ points into.
  std::list<json> docs_;  // parsed files; defs_ points into them
  Vec2 center_;
};

}  // namespace

// The label does more than mark messages: without a "page" key its stem also names the page, and
// an empty label gives "main".
AtlasRecipe parseRecipes(std::string_view json, const std::string& file) {
  return Parser(file).parse({{file, std::string(json)}});
}

AtlasRecipe parseRecipes(const std::vector<RecipeText>& files) { return Parser("").parse(files); }

// Reads all the files before parsing starts, so one that can't be opened is reported ahead of a
// mistake in another's text. An empty file is read as empty text and then fails as invalid JSON.
AtlasRecipe loadRecipes(const std::vector<std::filesystem::path>& files) {
  std::vector<RecipeText> texts;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw RecipeError(file.string() + ": cannot open the recipe file");
    std::stringstream text;
    text << in.rdbuf();
    texts.push_back({file.string(), text.str()});
  }
  return parseRecipes(texts);
}

// Spelling out std::vector selects the overload for several files; a bare braced path could pick
// this one again.
AtlasRecipe loadRecipes(const std::filesystem::path& file) { return loadRecipes(std::vector{file}); }

}  // namespace atlas
