// Every text of every screen, as the player sees it on a 720 x 1280 and a 1080 x 2340 phone:
// its font draws every character of it, it fits its box (no word broken, no line cut off, no glyph outside the box) and nothing of its
// screen covers it or sits on it (an icon over a digit, a panel over a descender, a banner over
// a hint). Backgrounds are what a text sits on: a graphic drawn before it that holds it whole, or
// one much larger than it (a glow behind a caption).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "engine/host/testing.h"
#include "engine/prefs/prefs.h"
#include "engine/testing/harness.h"
#include "engine/testing/support.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/testing.h"
#include "engine/ui/text.h"
#include "game/base/data_tables.h"
#include "game/dev/review.h"
#include "game/flow/mini_game_kind.h"
#include "game/lockup.h"
#include "game/screens/coin_anim.h"
#include "game/screens/ui_manager.h"

using engine::testing::Harness;

namespace {

struct Box {
  float x0, y0, x1, y1;
  bool Overlaps(const Box& o, float slack) const {
    return std::min(x1, o.x1) - std::max(x0, o.x0) > slack && std::min(y1, o.y1) - std::max(y0, o.y0) > slack;
  }
  bool Holds(const Box& o, float slack) const {
    return o.x0 >= x0 - slack && o.x1 <= x1 + slack && o.y0 >= y0 - slack && o.y1 <= y1 + slack;
  }
  bool Empty() const { return x1 - x0 < 0.5f || y1 - y0 < 0.5f; }
  float Area() const { return (x1 - x0) * (y1 - y0); }
};

// A rectangle in an object's local space, as the axis-aligned box it covers on the canvas.
Box OnCanvas(const engine::Transform& canvas, const engine::Transform& t, engine::Rect local) {
  const engine::Mat4 m = canvas.worldToLocal() * t.localToWorld();
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  for (engine::Vec2 c : {local.min(), local.max(), engine::Vec2(local.x, local.yMax()), engine::Vec2(local.xMax(), local.y)}) {
    engine::Vec4 p = m * engine::Vec4(c, 0, 1);
    b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
  }
  return b;
}

bool IsBelow(const engine::SceneObject& o, const engine::SceneObject& above) {
  for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
    if (&t->object() == &above) return true;
  return false;
}

// The shine of a blinking button sweeps over the button's label on purpose.
bool IsShine(const engine::SceneObject& o) {
  for (const engine::Transform* t = &o.transform(); t; t = t->parent())
    if (t->object().GetComponent<lockup::ButtonBlink>()) return true;
  return false;
}

struct Drawn {
  engine::Graphic* graphic;
  Box box;
};

// The visible graphics under root, in drawing order.
void Collect(engine::SceneObject& o, const engine::Transform& canvas, std::vector<Drawn>& out) {
  if (!o.activeSelf()) return;
  auto* mask = o.GetComponent<engine::Mask>();
  for (engine::Graphic* g : o.GetComponents<engine::Graphic>()) {
    auto* rect = g->rectTransform();
    if (!g->enabled() || !rect || g->color.a * g->tint.a < 0.3f || (mask && !mask->showMaskGraphic)) continue;
    Box box = OnCanvas(canvas, o.transform(), rect->rect());
    if (!box.Empty()) out.push_back({g, box});
  }
  for (engine::Transform* child : o.transform().children()) Collect(child->object(), canvas, out);
}

// What is wrong with the texts of one screen; empty when all is well.
std::vector<std::string> TextProblems(engine::SceneObject& screen, const engine::Transform& canvas, float ppu) {
  std::vector<Drawn> drawn;
  Collect(screen, canvas, drawn);
  std::vector<std::string> problems;
  const float slack = 1.5f / ppu;  // a pixel and a half
  for (size_t i = 0; i < drawn.size(); ++i) {
    auto* text = dynamic_cast<engine::Text*>(drawn[i].graphic);
    if (!text || text->text.empty()) continue;
    const std::string where = text->object().transform().Path() + " \"" + text->text + "\": ";
    engine::TextLayout layout = text->Layout(ppu);
    if (!layout.fits) problems.push_back(where + "a word is broken to fit a line");
    if (layout.truncatedLines > 0) problems.push_back(where + std::to_string(layout.truncatedLines) + " line(s) cut off");
    const engine::Font* font = text->fontStyle == engine::FontStyle::Bold && text->activeBoldFont()
                                   ? text->activeBoldFont() : text->regularFont();
    for (const engine::LaidOutGlyph& g : layout.glyphs)
      if (g.glyphIndex == 0) {  // the font's missing-glyph box: the build cut the fonts too far
        std::ostringstream s;
        s << where << "its font has no glyph for U+" << std::hex << std::uppercase << g.codepoint;
        problems.push_back(s.str());
        break;
      }
    if (!font || layout.lines.empty()) continue;
    const auto metrics = font->MetricsAt(std::max(1.0f, std::round(text->usedFontSize() * ppu)));
    const engine::Rect& rect = text->rectTransform()->rect();
    engine::Rect ink{1e9f, 1e9f, 0, 0};
    float x1 = -1e9f, y1 = -1e9f;
    for (const engine::LaidOutLine& line : layout.lines) {
      ink.x = std::min(ink.x, rect.x + line.x / ppu);
      x1 = std::max(x1, rect.x + (line.x + line.width) / ppu);
      ink.y = std::min(ink.y, rect.y + (line.baseline + metrics.descent) / ppu);
      y1 = std::max(y1, rect.y + (line.baseline + metrics.ascent) / ppu);
    }
    ink.width = x1 - ink.x;
    ink.height = y1 - ink.y;
    const Box inkBox = OnCanvas(canvas, text->transform(), ink);
    if (!drawn[i].box.Holds(inkBox, slack)) {
      std::ostringstream s;
      s << where << "runs out of its " << rect.width << " x " << rect.height << " box (needs " << ink.width << " x "
        << ink.height << ")";
      problems.push_back(s.str());
    }
    for (size_t j = 0; j < drawn.size(); ++j) {
      const Drawn& other = drawn[j];
      engine::SceneObject& o = other.graphic->object();
      if (j == i || &o == &text->object() || IsBelow(text->object(), o) || IsBelow(o, text->object())) continue;
      if (!inkBox.Overlaps(other.box, slack)) continue;
      if (j < i && other.box.Holds(inkBox, slack)) continue;  // what the text sits on
      if (j < i && other.box.Area() >= 4 * inkBox.Area()) continue;  // a backdrop much larger than it (glow, rays)
      if (IsShine(o)) continue;
      // A layer laid over the text's whole panel on purpose (the 3D chests over their grid).
      if (j > i && std::any_of(drawn.begin(), drawn.begin() + std::ptrdiff_t(i), [&](const Drawn& under) {
            return IsBelow(text->object(), under.graphic->object()) && other.box.Holds(under.box, slack);
          }))
        continue;
      problems.push_back(where + (j < i ? "sits on part of " : "is covered by ") + o.transform().Path());
    }
  }
  return problems;
}

struct Shape {
  int width, height;
};

// A screen in one of its states: the stored progress it opens on and what the player does there.
struct Case {
  const char* name;
  const char* screen;
  std::string ownedSkins = "1";
  float progress = 0;
  // Taps after the screen has opened (a video watched for each video button), each followed by
  // a wait of `settle` seconds.
  std::vector<const char*> taps = {};
  double settle = 5;
  int level = 1;  // the stored level number it opens on
};

void ExpectTextsFit(const Case& c, Shape shape) {
  engine::testing::TempDir dir;
  {
    auto prefs = engine::Prefs::Open(dir.path() / "prefs.db");
    prefs->SetString("ChaUnlock", c.ownedSkins);
    prefs->SetFloat("ChaProgress", c.progress);
    prefs->SetInt("CurLevel", c.level);
  }
  engine::testing::HarnessOptions options;
  options.screenWidth = shape.width;
  options.screenHeight = shape.height;
  options.dataDir = dir.path();
  Harness h(lockup::Definition(), options);
  auto& host = engine::testing::GetTestHost(h.engine());
  host.Answer("internalIsVideoAdsReady", true);
  host.PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  lockup::ScreenReview::Start(h.engine(), c.screen);
  h.Advance(7);  // loaded, opened and every pop-in tween done
  for (const char* tap : c.taps) {
    ASSERT_TRUE(h.Press(tap)) << c.name << ": " << tap;
    h.Advance(c.settle);
  }
  engine::SceneObject* canvasObject = h.Find("Canvas");
  ASSERT_TRUE(canvasObject);
  auto* canvas = canvasObject->GetComponent<engine::Canvas>();
  ASSERT_TRUE(canvas);
  std::vector<std::string> all;
  for (engine::Transform* child : canvasObject->transform().children()) {
    if (!child->object().activeSelf()) continue;
    for (auto& p : TextProblems(child->object(), canvasObject->transform(), canvas->scaleFactor())) all.push_back(p);
  }
  std::string list;
  for (auto& p : all) list += "\n  " + p;
  EXPECT_TRUE(all.empty()) << c.name << " at " << shape.width << "x" << shape.height << ":" << list;
}

struct Param {
  Case c;
  Shape shape;
};

void PrintTo(const Param& p, std::ostream* os) { *os << p.c.name << " at " << p.shape.width << "x" << p.shape.height; }

class ScreenTexts : public ::testing::TestWithParam<Param> {};

}  // namespace

TEST_P(ScreenTexts, FitTheirBoxesAndNothingCoversThem) { ExpectTextsFit(GetParam().c, GetParam().shape); }

// The level number of the first row of the level table of a kind, or 1.
int FirstLevelOfType(int type) {
  std::ifstream in(std::filesystem::path(LOCKUP_SOURCE_DIR) / "content/Data/Level.csv", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  for (const lockup::Level& l : lockup::ParseTable<lockup::Level>(bytes.str()))
    if (l.type == type) return l.id;
  return 1;
}

std::vector<Param> AllScreens() {
  const std::string allSkins = "1,2,3,4,5,6,7,8,9,10,11,12";
  std::vector<Case> cases = {
      {.name = "main", .screen = "main"},
      {.name = "game", .screen = "game"},
      {.name = "win", .screen = "win"},
      {.name = "loss", .screen = "loss"},
      {.name = "second", .screen = "second"},
      {.name = "settings", .screen = "settings"},
      {.name = "rate", .screen = "rate"},
      {.name = "quit", .screen = "quit"},
      {.name = "progress", .screen = "progress"},
      {.name = "progress_won", .screen = "progress", .progress = 90},
      {.name = "progress_got", .screen = "progress", .progress = 90, .taps = {"Canvas/Progress/Unlock/BtnGetIt"}},
      {.name = "slap_graded", .screen = "game", .taps = {"Canvas/DaErGuang/Touch"}, .settle = 0.3},
      {.name = "game_level3", .screen = "game", .level = 3},  // the third level: another kind than the slap
      {.name = "bus_loading", .screen = "game", .level = FirstLevelOfType(5)},
      {.name = "escape", .screen = "game", .level = FirstLevelOfType(10)},
      {.name = "keychest", .screen = "keychest"},
      {.name = "keychest_coins", .screen = "keychest", .ownedSkins = allSkins},
      {.name = "keychest_opened", .screen = "keychest",
       .taps = {"Canvas/BestReward/Grids/Cell4", "Canvas/BestReward/Grids/Cell0"}},
      {.name = "luckychest", .screen = "luckychest"},
      {.name = "luckychest_opened", .screen = "luckychest", .taps = {"Canvas/Reward/BtnAdGet"}},
      {.name = "store", .screen = "store"}};
  std::vector<Param> params;
  for (const Case& c : cases)
    for (Shape shape : {Shape{720, 1280}, Shape{1080, 2340}}) params.push_back({c, shape});
  return params;
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenTexts, ::testing::ValuesIn(AllScreens()), [](const auto& info) {
  return std::string(info.param.c.name) + "_" + std::to_string(info.param.shape.width) + "x" +
         std::to_string(info.param.shape.height);
});

// On a tall phone the store's grid stays just above its buttons, as on the reference shape; the
// preview takes the room that is left.
TEST(ScreenLayout, TheStoreGridSitsOnItsButtonsOnEveryShape) {
  std::vector<float> gaps;
  for (Shape shape : {Shape{720, 1280}, Shape{1080, 2340}}) {
    engine::testing::HarnessOptions options;
    options.screenWidth = shape.width;
    options.screenHeight = shape.height;
    Harness h(lockup::Definition(), options);
    lockup::ScreenReview::Start(h.engine(), "store");
    h.Advance(7);
    engine::SceneObject* canvas = h.Find("Canvas");
    auto box = [&](const char* path) {
      auto* rect = h.FindComponent<engine::RectTransform>(path);
      EXPECT_TRUE(rect) << path;
      return rect ? OnCanvas(canvas->transform(), rect->transform(), rect->rect()) : Box{};
    };
    const Box panel = box("Canvas/Store/Panel"), button = box("Canvas/Store/Classic/BtnUnlock");
    const Box preview = box("Canvas/Store/Preview"), tabs = box("Canvas/Store/Tabs");
    gaps.push_back(panel.y0 - button.y1);
    EXPECT_GT(tabs.y0, panel.y0) << "the tabs sit on the grid";
    EXPECT_GT(preview.y0, tabs.y1 - 4) << "the preview stays above the tabs";
  }
  EXPECT_GT(gaps[0], 0);
  EXPECT_NEAR(gaps[1], gaps[0], 2) << "no wide band between the grid and the buttons on a tall phone";
}

// The checks themselves, on a small canvas: each fault is seen, and a caption on its panel is not one.
TEST(ScreenLayout, TheCheckSeesEachKindOfFault) {
  Harness h(lockup::Definition(), [] {
    engine::testing::HarnessOptions o;
    o.scene = "Empty";
    o.contentRoots = engine::ContentRootsFor(std::filesystem::path(LOCKUP_SOURCE_DIR) / "tests/content");
    return o;
  }());
  auto& canvasObject = h.scene().CreateObject("Canvas");
  canvasObject.AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::ScreenSpaceOverlay;
  auto& screen = h.scene().CreateObject("Screen", &canvasObject.transform());
  screen.AddComponent<engine::RectTransform>();
  auto place = [&](const char* name, engine::SceneObject* parent, engine::Vec2 at, engine::Vec2 size) -> engine::SceneObject& {
    auto& o = h.scene().CreateObject(name, &(parent ? *parent : screen).transform());
    auto* r = o.AddComponent<engine::RectTransform>();
    r->anchoredPosition = at;
    r->sizeDelta = size;
    return o;
  };
  auto label = [&](engine::SceneObject& o, const char* s, int size) {
    auto* t = o.AddComponent<engine::Text>();
    t->text = s;
    t->fontSize = size;
    t->alignment = engine::TextAnchor::MiddleCenter;
    return t;
  };
  engine::SceneObject& panel = place("Panel", nullptr, {0, 0}, {600, 400});
  panel.AddComponent<engine::Image>();
  label(place("Caption", &panel, {0, 100}, {400, 60}), "Fits well", 30);
  label(place("Short", &panel, {0, 0}, {400, 20}), "Too tall", 30);
  label(place("Narrow", &panel, {0, -60}, {60, 60}), "Unbreakable", 30);
  label(place("Amount", &panel, {0, -140}, {200, 60}), "1234", 40);
  place("Icon", &panel, {-40, -140}, {60, 60}).AddComponent<engine::Image>();
  h.Step(2);
  std::vector<std::string> found = TextProblems(screen, canvasObject.transform(), 1);
  auto has = [&](const std::string& what) {
    return std::any_of(found.begin(), found.end(), [&](const std::string& p) { return p.find(what) != std::string::npos; });
  };
  EXPECT_FALSE(has("Caption")) << "a caption on its panel is fine";
  EXPECT_TRUE(has("Short \"Too tall\": runs out of its"));
  EXPECT_TRUE(has("Narrow \"Unbreakable\": a word is broken"));
  EXPECT_TRUE(has("Amount \"1234\": is covered by Canvas/Screen/Panel/Icon"));
}

// What the player must watch stays in sight. From the press of play until the result, with the
// kind's bot playing, neither the top hint nor a panel of a screen (a graphic laid out at an edge
// of the screen: counters, hearts, progress, the level line) overlaps where the kind's actors
// are drawn (MiniGameKind::actors), for every variant of every kind at both shapes.

namespace {

// Known coverings, "asset@WxH", for a kind whose screen or camera is being reworked. Each run
// still lists what they cover (as skipped); take a variant off once clear.
const std::set<std::string> kKnownCovered = {
};

struct Variant {
  int level;          // the first row that plays it
  std::string asset;  // "Level_5_1"
  int type;
};

std::vector<Variant> AllVariants() {
  std::ifstream in(std::filesystem::path(LOCKUP_SOURCE_DIR) / "content/Data/Level.csv", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::vector<Variant> out;
  std::set<std::string> seen;
  for (const lockup::Level& l : lockup::ParseTable<lockup::Level>(bytes.str())) {
    std::string asset = "Level_" + std::to_string(l.type) + "_" + std::to_string(l.typeid_);
    if (seen.insert(asset).second) out.push_back({l.id, asset, l.type});
  }
  return out;
}

bool Stretched(const engine::RectTransform& r) { return r.anchorMin != r.anchorMax; }
bool AtAnEdge(const engine::RectTransform& r) {
  auto edge = [](float a) { return a == 0 || a == 1; };
  return (r.anchorMin.y == r.anchorMax.y && edge(r.anchorMin.y)) || (r.anchorMin.x == r.anchorMax.x && edge(r.anchorMin.x));
}

struct Panel {
  std::string path;
  Box box;
};

// The panels on show: a screen laid out at an edge as a whole (the top hint, the checkpoint row),
// or the edge-anchored parts of a full-screen one.
std::vector<Panel> Panels(engine::SceneObject& canvasObject) {
  std::vector<Panel> out;
  auto add = [&](engine::SceneObject& o) {
    std::vector<Drawn> drawn;
    Collect(o, canvasObject.transform(), drawn);
    for (const Drawn& d : drawn) out.push_back({o.transform().Path(), d.box});
  };
  for (engine::Transform* child : canvasObject.transform().children()) {
    engine::SceneObject& screen = child->object();
    auto* rect = screen.GetComponent<engine::RectTransform>();
    if (!screen.activeSelf() || !rect) continue;
    if (!Stretched(*rect)) {
      add(screen);
      continue;
    }
    for (engine::Transform* part : screen.transform().children()) {
      auto* r = part->object().GetComponent<engine::RectTransform>();
      if (r && part->object().activeSelf() && AtAnEdge(*r)) add(part->object());
    }
  }
  return out;
}

struct Covering {
  float width = 0, height = 0;
  double at = 0;
};

// Plays the variant and lists each panel that covered an actor, with its largest overlap.
// `tamper` changes the screens once play has started.
std::map<std::string, Covering> Coverings(const Variant& v, Shape shape, const std::function<void(Harness&)>& tamper = {}) {
  std::map<std::string, Covering> found;
  engine::testing::TempDir dir;
  engine::Prefs::Open(dir.path() / "prefs.db")->SetInt("CurLevel", v.level);
  engine::testing::HarnessOptions options;
  options.screenWidth = shape.width;
  options.screenHeight = shape.height;
  options.dataDir = dir.path();
  Harness h(lockup::Definition(), options);
  const lockup::MiniGameKind* kind = lockup::MiniGameKinds::Find(v.type);
  EXPECT_TRUE(kind && kind->actors) << v.asset << ": its kind tells where its actors are";
  if (!kind || !kind->actors) return found;
  lockup::ScreenReview::Start(h.engine(), "play");
  lockup::UIManager* ui = nullptr;
  EXPECT_TRUE(h.RunUntil([&] { return (ui = lockup::UIManager::Instance()) && ui->uiGame && ui->uiGame->isOpen(); }, 10))
      << v.asset << ": play starts";
  engine::SceneObject* canvasObject = h.Find("Canvas");
  auto* canvas = canvasObject ? canvasObject->GetComponent<engine::Canvas>() : nullptr;
  auto* canvasRect = canvasObject ? canvasObject->GetComponent<engine::RectTransform>() : nullptr;
  if (!ui || !canvas || !canvasRect) return found;
  const engine::Camera* uiCamera = canvas->renderMode == engine::RenderMode::ScreenSpaceOverlay ? nullptr : canvas->worldCamera.get();
  if (tamper) tamper(h);
  const float slack = 2 / canvas->scaleFactor();  // two pixels
  bool actorsSeen = false;
  const double start = h.engine().clock().time();
  for (int step = 0; step < 400 && ui->uiGame->isOpen(); ++step) {  // up to 40 s of play
    h.Advance(0.1);
    const std::vector<Panel> panels = Panels(*canvasObject);
    for (const lockup::ActorOnScreen& actor : kind->actors(h.engine())) {
      actorsSeen = true;
      engine::Vec2 lo, hi;
      if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvasRect, {actor.x, actor.y}, uiCamera, lo) ||
          !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
              *canvasRect, {actor.x + actor.width, actor.y + actor.height}, uiCamera, hi))
        continue;
      const Box a{lo.x, lo.y, hi.x, hi.y};
      for (const Panel& p : panels) {
        if (!a.Overlaps(p.box, slack)) continue;
        const float w = (std::min(a.x1, p.box.x1) - std::max(a.x0, p.box.x0)) * canvas->scaleFactor();
        const float hgt = (std::min(a.y1, p.box.y1) - std::max(a.y0, p.box.y0)) * canvas->scaleFactor();
        Covering& c = found[p.path + " covers " + actor.name];
        if (w * hgt > c.width * c.height) c = {w, hgt, h.engine().clock().time() - start};
      }
    }
  }
  EXPECT_TRUE(actorsSeen) << v.asset << ": no actor was ever in view";
  return found;
}

struct CoverParam {
  Variant v;
  Shape shape;
};

void PrintTo(const CoverParam& p, std::ostream* os) { *os << p.v.asset << " at " << p.shape.width << "x" << p.shape.height; }

class ActorsInSight : public ::testing::TestWithParam<CoverParam> {};

}  // namespace

TEST_P(ActorsInSight, NoHintOrPanelCoversThem) {
  const CoverParam& p = GetParam();
  std::string list;
  for (const auto& [what, c] : Coverings(p.v, p.shape)) {
    std::ostringstream line;
    line << "\n  " << what << " by " << int(c.width) << " x " << int(c.height) << " px (at " << c.at << " s of play)";
    list += line.str();
  }
  const std::string shape = std::to_string(p.shape.width) + "x" + std::to_string(p.shape.height);
  if (kKnownCovered.count(p.v.asset + "@" + shape)) {
    if (list.empty()) GTEST_SKIP() << p.v.asset << " at " << shape << " is clear now: take it off kKnownCovered";
    GTEST_SKIP() << "known: " << p.v.asset << " at " << shape << ":" << list;
  }
  EXPECT_TRUE(list.empty()) << p.v.asset << " at " << shape << ":" << list;
}

INSTANTIATE_TEST_SUITE_P(Phones, ActorsInSight, ::testing::ValuesIn([] {
                           std::vector<CoverParam> params;
                           for (const Variant& v : AllVariants())
                             for (Shape shape : {Shape{720, 1280}, Shape{1080, 2340}}) params.push_back({v, shape});
                           return params;
                         }()),
                         [](const auto& info) {
                           return info.param.v.asset + "_" + std::to_string(info.param.shape.width) + "x" +
                                  std::to_string(info.param.shape.height);
                         });

// The check itself: the top hint let down over the arriving bus is seen.
TEST(ActorsInSightCheck, SeesAHintLaidOverTheBus) {
  const int level = FirstLevelOfType(5);
  auto found = Coverings({level, "Level_5_1", 5}, {720, 1280}, [](Harness& h) {
    auto* hint = h.FindComponent<engine::RectTransform>("Canvas/TopHint");
    ASSERT_TRUE(hint);
    hint->anchoredPosition.y = -620;  // over the lane the bus stops in
  });
  bool seen = false;
  for (const auto& [what, c] : found) seen = seen || what.rfind("Canvas/TopHint covers Bus", 0) == 0;
  EXPECT_TRUE(seen) << "the check finds the hint over the bus";
}
