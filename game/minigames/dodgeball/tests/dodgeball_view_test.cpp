// What the player sees of a dodgeball match: the runners in view, the landing ring of the aim
// arc, the ground marker of the AI's coming throw, the far line, and the AI thrower's rhythm and
// scatter as they show on the court.
#include <cmath>
#include <set>

#include "dodgeball_fixture.h"
#include "engine/physics/collider.h"
#include "engine/render/line_renderer.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

// The ground marker's line across the course frame: its crossing of row z.
float CrossingAt(const engine::Transform& course, const engine::LineRenderer& marker, float z) {
  const engine::Vec3 a = course.InverseTransformPoint(marker.positions[0]);
  const engine::Vec3 b = course.InverseTransformPoint(marker.positions[1]);
  return a.x + (b.x - a.x) * (z - a.z) / (b.z - a.z);
}

}  // namespace

// Throwing mode, from the first throw the player can make until the first runner is over the far
// line (the bot throwing, so the banners pop): every runner stays clear of the progress panel at
// the top, the hint and every banner; the thrower stays clear of the hint.
TEST(DodgeballView, ThrowingModeTheRunnersStayInViewBetweenThePanelAndTheHint) {
  const char* const kPanels[] = {"Canvas/TopHint",         "Canvas/ZaLanQiu/Progress", "Canvas/ZaLanQiu/Hint1",
                                 "Canvas/ZaLanQiu/Nice",   "Canvas/ZaLanQiu/Shoot",    "Canvas/ZaLanQiu/Run",
                                 "Canvas/ZaLanQiu/Unluck", "Canvas/ZaLanQiu/Survive"};
  for (int level : DodgeballLevels(true))
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE("level " + std::to_string(level) + " at " + std::to_string(shape.width) + "x" +
                   std::to_string(shape.height));
      Match f(level);
      f.SetScreen(shape.width, shape.height);
      f.StartPlaying();
      f.UntilLive();
      int checks = 0, frame = 0;
      float nearest = 1e9f;  // how close a runner came to the panel, in pixels
      bool niceShown = false;
      std::string covered;  // the first overlap seen
      f.BotUntil(
          [&] {
            if (!f.m().IsStart()) return true;
            if (frame++ % 3) return false;
            niceShown = niceShown || f.ScreenRectOf("Canvas/ZaLanQiu/Nice");
            auto panel = f.ScreenRectOf("Canvas/ZaLanQiu/Progress");
            for (int i = 0; i < 4; ++i) {
              auto box = f.ai(i).IsDead ? std::nullopt : f.ScreenBoxOf(f.ai(i).object());
              if (!box) continue;
              ++checks;
              if (panel) nearest = std::min(nearest, panel->yMin() - box->yMax());
              for (const char* p : kPanels)
                if (auto r = f.ScreenRectOf(p); r && box->Overlaps(*r) && covered.empty())
                  covered = "runner " + std::to_string(i) + " " + Where(*box) + " under " + p + " " + Where(*r);
            }
            if (auto me = f.ScreenBoxOf(f.player().object()))
              if (auto hint = f.ScreenRectOf("Canvas/ZaLanQiu/Hint1"); hint && me->Overlaps(*hint) && covered.empty())
                covered = "the thrower " + Where(*me) + " under the hint";
            return false;
          },
          40);
      EXPECT_EQ(covered, "");
      EXPECT_GT(checks, 50) << "the runners were drawn";
      EXPECT_TRUE(niceShown) << "a hit showed its banner";
      EXPECT_LT(nearest, float(shape.height) / 2) << "they ran up the screen towards the panel";
    }
}

// Running mode, from the start until the end: the player's runner and the runners ahead of him
// (those behind are out of the race he watches) stay clear of the top hint, the panel, the hint
// and the banners.
TEST(DodgeballView, RunningModeTheRunnersStayClearOfThePanels) {
  const char* const kPanels[] = {"Canvas/TopHint", "Canvas/ZaLanQiu/Progress", "Canvas/ZaLanQiu/Hint2",
                                 "Canvas/ZaLanQiu/Run", "Canvas/ZaLanQiu/Survive"};
  for (int level : DodgeballLevels(false))
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE("level " + std::to_string(level) + " at " + std::to_string(shape.width) + "x" +
                   std::to_string(shape.height));
      Match f(level);
      f.SetScreen(shape.width, shape.height);
      f.StartPlaying();
      f.UntilLive();
      int checks = 0, frame = 0;
      std::string covered;  // the first overlap seen
      f.BotUntil(
          [&] {
            if (!f.m().IsStart()) return true;
            if (frame++ % 3) return false;
            std::vector<engine::SceneObject*> actors{&f.player().object()};
            for (int i = 0; i < 4; ++i)
              if (i != f.m().selectIndex && !f.ai(i).IsDead && f.ai(i).BasePos().z >= f.player().BasePos().z)
                actors.push_back(&f.ai(i).object());
            for (engine::SceneObject* a : actors) {
              auto box = f.ScreenBoxOf(*a);
              if (!box) continue;
              ++checks;
              for (const char* p : kPanels)
                if (auto r = f.ScreenRectOf(p); r && box->Overlaps(*r) && covered.empty())
                  covered = a->name() + " " + Where(*box) + " under " + p + " " + Where(*r);
            }
            return false;
          },
          40);
      EXPECT_EQ(covered, "");
      EXPECT_GT(checks, 50);
    }
}

// While the bottle spins, the five prisoners round it (the player's with his arrow over him)
// stand clear of the top hint and the ad band, whichever place the player drew.
TEST(DodgeballView, WhileTheBottleSpinsThePrisonersStandClearOfTheHintAndTheBand) {
  for (const Shape& shape : kShapes) {
    std::set<int> places;
    for (uint64_t seed = 1; seed <= 40 && places.size() < 5; ++seed) {
      Match f(First(true), seed);
      f.SetScreen(shape.width, shape.height);
      f.StartPlaying();
      if (!places.insert(f.m().playerPlace()).second) continue;
      SCOPED_TRACE("place " + std::to_string(f.m().playerPlace()) + " at " + std::to_string(shape.width) + "x" +
                   std::to_string(shape.height));
      int checks = 0;
      for (int k = 0; k < 10 && f.m().IsSpinning(); ++k, f.h.Advance(0.2)) {
        const auto hint = f.ScreenRectOf("Canvas/TopHint");
        const auto band = f.ScreenRectOf("Canvas/Common/Banner");
        ASSERT_TRUE(hint && band);
        std::vector<engine::SceneObject*> prisoners{&f.player().object()};
        for (int i = 0; i < 4; ++i) prisoners.push_back(&f.ai(i).object());
        for (engine::SceneObject* p : prisoners) {
          auto box = f.ScreenBoxOf(*p);
          ASSERT_TRUE(box) << p->name() << " is drawn";
          ++checks;
          EXPECT_FALSE(box->Overlaps(*hint)) << p->name() << " " << Where(*box) << " under the hint " << Where(*hint);
          EXPECT_FALSE(box->Overlaps(*band)) << p->name() << " " << Where(*box) << " under the band " << Where(*band);
        }
      }
      EXPECT_GT(checks, 0) << "the bottle spun";
    }
    EXPECT_EQ(places.size(), 5u) << "every place held the player";
  }
}

// After a second chance the runners start again behind the start line, clear of the hint that
// shows again.
TEST(DodgeballView, ThrowingModeAfterASecondChanceTheRunnersStartClearOfTheHint) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
    Match f(First(true));
    f.SetScreen(shape.width, shape.height);
    f.StartPlaying();
    f.UntilLive();
    ASSERT_TRUE(f.h.RunUntil([&] { return !f.m().IsStart(); }, 20)) << "a runner crossed";
    f.host().Answer("internalIsVideoAdsReady", true);
    f.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
    ASSERT_TRUE(f.Tap("Canvas/Final/BtnAdRetry"));
    ASSERT_TRUE(f.h.RunUntil([&] { return f.h.Find("Canvas/ZaLanQiu/Hint1") && !f.h.Find("Canvas/Final"); }, 10));
    int checks = 0;
    for (int k = 0; k < 20; ++k) {
      auto hint = f.ScreenRectOf("Canvas/ZaLanQiu/Hint1");
      ASSERT_TRUE(hint);
      for (int i = 0; i < 4; ++i) {
        auto box = f.ai(i).IsDead ? std::nullopt : f.ScreenBoxOf(f.ai(i).object());
        if (!box) continue;
        ++checks;
        EXPECT_FALSE(box->Overlaps(*hint)) << "runner " << i << " " << Where(*box) << " under " << Where(*hint);
      }
      f.h.Advance(0.1);
    }
    EXPECT_GT(checks, 0) << "a runner runs again";
  }
}

// The aim arc ends in a ring on the ground, the ball comes down in it, and a finger dragged
// further up throws further.
TEST(DodgeballView, ThrowingModeTheRingShowsWhereTheBallLandsAndDraggingUpThrowsFurther) {
  Match f(First(true));
  f.StartPlaying();
  f.UntilLive();
  ZaRenManager& m = f.m();
  ZaRenAimLine& line = *m.aimLine;
  ASSERT_TRUE(line.landRing);
  const engine::Transform& course = m.startPoint->transform();
  float last = -1e9f;
  const engine::Vec2 from = f.TouchPoint();
  engine::testing::PointerDown(f.h.engine(), from);
  for (float up : {-60.0f, 0.0f, 100.0f, 200.0f}) {
    SCOPED_TRACE(up);
    for (int i = 1; i <= 6; ++i) engine::testing::PointerMove(f.h.engine(), from + engine::Vec2(40, up * float(i) / 6));
    ASSERT_TRUE(m.AimLineShown());
    const float z = course.InverseTransformPoint(line.landPoint).z;
    EXPECT_GT(z, last + 1) << "further up, further down the course";
    last = z;
    const auto& ring = line.landRing->positions;
    ASSERT_EQ(ring.size(), size_t(ZaRenAimLine::kRingPoints));
    engine::Vec3 centre(0);
    for (const engine::Vec3& p : ring) {
      EXPECT_NEAR(p.y, line.groundHeight, 1e-4f) << "on the ground";
      centre += p / float(ring.size());
    }
    EXPECT_NEAR(glm::length(centre - line.landPoint), 0, 1e-3f);
    // In pixels: the ring is on the screen and wider than a finger's tip.
    engine::Camera* cam = m.camCtrl->GetCam();
    const engine::Vec3 left = cam->WorldToScreenPoint(line.landPoint - engine::Vec3(line.ringRadius, 0, 0));
    const engine::Vec3 right = cam->WorldToScreenPoint(line.landPoint + engine::Vec3(line.ringRadius, 0, 0));
    EXPECT_GT(right.x - left.x, 20);
    EXPECT_GT(left.y, 0);
    EXPECT_LT(left.y, float(f.h.engine().Get<engine::Screen>().height));
  }
  const engine::Vec3 promised = line.landPoint;
  engine::testing::PointerUp(f.h.engine(), from + engine::Vec2(40, 200));
  f.h.Advance(0.42);
  engine::Rigidbody* ball = nullptr;
  for (engine::Transform* c : m.transform().children())
    if (c->object().CompareTag("LanQiu")) ball = c->object().GetComponent<engine::Rigidbody>();
  ASSERT_TRUE(ball);
  ASSERT_TRUE(f.h.RunUntil([&] { return ball->position().y < line.groundHeight + 0.15f; }, 4)) << "it comes down";
  const engine::Vec3 p = ball->position();
  EXPECT_LT(std::hypot(p.x - promised.x, p.z - promised.z), line.ringRadius) << "inside the ring";
}

// Running mode: the coming throw's marker lies on the ground, wide and bright, from before the
// ball leaves the hand, and the ball flies along it.
TEST(DodgeballView, RunningModeTheMarkerShowsWideAndBrightBeforeTheThrow) {
  Match f(First(false));
  f.StartPlaying();
  f.UntilLive();
  ZaRenManager& m = f.m();
  engine::LineRenderer* marker = m.aimLine->marker.get();
  ASSERT_TRUE(marker);
  ASSERT_TRUE(f.h.RunUntil([&] { return m.AimLineShown(); }, 8));
  const double shown = f.h.time();
  EXPECT_EQ(f.Balls(), 0) << "no ball in the air yet";
  ASSERT_EQ(marker->positions.size(), 2u);
  for (const engine::Vec3& p : marker->positions) EXPECT_NEAR(p.y, m.aimLine->groundHeight, 1e-4f);
  const engine::Color c = marker->startColor;
  EXPECT_GT(0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b, 0.8f) << "bright";
  EXPECT_GT(c.a, 0.8f);
  // Wide in pixels where the runner is.
  engine::Camera* cam = m.camCtrl->GetCam();
  const engine::Vec3 at = m.runner->transform().position();
  const float w = std::min(marker->startWidth, marker->endWidth) * marker->widthMultiplier;
  const float px = glm::length(engine::Vec2(cam->WorldToScreenPoint(at + engine::Vec3(w, 0, 0))) -
                               engine::Vec2(cam->WorldToScreenPoint(at)));
  EXPECT_GT(px, 14) << "the marker is " << px << " pixels wide at the runner";
  const engine::Transform& course = m.startPoint->transform();
  const float aimedX = CrossingAt(course, *marker, 8);
  ASSERT_TRUE(f.h.RunUntil([&] { return f.Balls() > 0; }, 3));
  EXPECT_GT(f.h.time() - shown, 0.8) << "the marker came first";
  EXPECT_TRUE(m.AimLineShown()) << "and stays while the ball leaves the hand";
  engine::Ref<engine::SceneObject> ball;
  for (engine::Transform* t : m.transform().children())
    if (t->object().CompareTag("LanQiu")) ball = &t->object();
  ASSERT_TRUE(ball);
  auto along = [&] { return course.InverseTransformPoint(ball->transform().position()); };
  ASSERT_TRUE(f.h.RunUntil([&] { return !ball || along().z > 8; }, 3));
  if (ball) {
    EXPECT_NEAR(along().x, aimedX, 0.3f) << "along the marker";
  }
}

// The far line is a bright band edged in dark: it stands out on every court.
TEST(DodgeballView, TheFarLineStandsOutOnEveryCourt) {
  const std::filesystem::path content = std::filesystem::path(LOCKUP_SOURCE_DIR) / "content/MiniGames/Dodgeball";
  auto luminance = [](const std::string& hex) {
    const auto channel = [&](int i) {
      const float v = float(std::stoi(hex.substr(size_t(1 + 2 * i), 2), nullptr, 16)) / 255;
      return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * channel(0) + 0.7152f * channel(1) + 0.0722f * channel(2);
  };
  auto contrast = [&](const std::string& a, const std::string& b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
  };
  for (const char* yard : {"YardRed", "YardBlue", "YardGreen", "YardLong"}) {
    SCOPED_TRACE(yard);
    const auto asset = nlohmann::json::parse(ReadFile(content / (std::string(yard) + ".template.json")));
    const nlohmann::json* parts = nullptr;
    for (const auto& child : asset["children"])
      if (child["name"] == "Court") parts = &child["components"][0]["parts"];
    ASSERT_TRUE(parts);
    const std::string court = (*parts)[0]["color"];
    const float far = (*parts)[0]["size"][2];
    std::vector<std::pair<float, std::string>> bands;  // width across the line, colour
    for (const auto& p : *parts)
      if (std::fabs(float(p["position"][2]) - far) < 1e-3f && float(p["size"][0]) >= 9) bands.push_back({p["size"][2], p["color"]});
    ASSERT_EQ(bands.size(), 2u) << "a dark edge under a bright band";
    std::sort(bands.begin(), bands.end());
    const std::string& line = bands[0].second;
    const std::string& edge = bands[1].second;
    EXPECT_GE(bands[0].first, 0.4f) << "wide enough to see at the far end";
    EXPECT_GE(contrast(line, court), 2.0f) << line << " on " << court;
    EXPECT_GE(contrast(line, edge), 7.0f) << line << " edged with " << edge;
    EXPECT_GE(contrast(edge, court), 2.0f) << edge << " on " << court;
  }
}

// The AI thrower aims every 2 s; its marker crosses the runner's row within the scatter the level
// sets, and the scatter is there: a wider setting spreads the throws wider.
TEST(DodgeballView, RunningModeTheAIThrowsEveryTwoSecondsWithTheLevelsScatter) {
  struct Spread {
    float widest = 0;
    std::vector<double> throws;
  };
  auto play = [](float scatter, uint64_t seed) {
    Spread s;
    Match f(First(false), seed);
    f.StartPlaying();
    f.UntilLive();
    ZaRenManager& m = f.m();
    m.aimScatter = scatter;
    // The balls pass through the runner, so he runs the whole course under fire.
    for (engine::Collider* c : f.player().object().GetComponents<engine::Collider>()) c->SetEnabled(false);
    const engine::Transform& course = m.startPoint->transform();
    std::vector<engine::Ref<engine::SceneObject>> measured;
    f.h.RunUntil(
        [&] {
          if (!m.IsStart()) return true;
          // Each ball, as it passes the runner's row: how far across it misses him.
          const engine::Vec3 me = m.runner->BasePos();
          for (engine::Transform* t : m.transform().children()) {
            engine::SceneObject& o = t->object();
            if (!o.CompareTag("LanQiu") || std::find(measured.begin(), measured.end(), &o) != measured.end()) continue;
            const engine::Vec3 b = course.InverseTransformPoint(o.transform().position());
            if (b.z < me.z) continue;
            measured.emplace_back(&o);
            s.throws.push_back(f.h.time() - (b.z - course.InverseTransformPoint(m.aimLine->transform().position()).z) / m.speed);
            // The aim was taken about 1.5 s before, a couple of units further back.
            const float aimedFrom = me.z - 2;
            const float allowed = std::tan(std::max(scatter - std::clamp(aimedFrom / 3, 0.0f, 10.0f), 1.0f) / 57.3f);
            const float miss = std::fabs(b.x - me.x) / me.z;
            EXPECT_LE(miss, allowed + 0.05f) << "scatter " << scatter << " seed " << seed << " at " << me.z;
            s.widest = std::max(s.widest, miss);
          }
          return false;
        },
        30);
    return s;
  };
  float narrow = 0, wide = 0;
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    const Spread n = play(2, seed), w = play(20, seed);
    narrow = std::max(narrow, n.widest);
    wide = std::max(wide, w.widest);
    ASSERT_GE(n.throws.size(), 2u);
    for (size_t i = 1; i < n.throws.size(); ++i) EXPECT_NEAR(n.throws[i] - n.throws[i - 1], 2.0, 0.15) << "seed " << seed;
  }
  EXPECT_GT(wide, narrow * 2) << "a wider scatter spreads the throws wider";
  EXPECT_GT(wide, std::tan(8 / 57.3f)) << "the scatter is used";
}
