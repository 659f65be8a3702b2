// The aim line on its own: the curve and the straight segment, sampled by distance.
#include "duel_fixture.h"

#include <glm/geometric.hpp>

#include "engine/core/scene.h"
#include "engine/render/line_renderer.h"
#include "game/minigames/duel/duo_zi_dan_aim_line.h"

using namespace lockup;
using namespace lockup::testing;
using engine::Vec3;

namespace {
// A line on an object of its own at (1, 2, 3), apart from those the attackers use. The duel is
// never started; it only supplies the engine and scene, so f has to be built before the
// constructor body uses it.
struct Line {
  Duel f{LevelOf(1)};
  DuoZiDanAimLine* line = nullptr;
  engine::LineRenderer* renderer = nullptr;
  Line() {
    engine::SceneObject& o = f.h.engine().scene().CreateObject("AimLine");
    o.transform().SetPosition({1, 2, 3});
    renderer = o.AddComponent<engine::LineRenderer>();
    line = o.AddComponent<DuoZiDanAimLine>();
  }
};
}  // namespace

TEST(DuelAimLine, AStraightLineIsDrawnHalfAsLongAgainAndMeasuresToItsEnd) {
  Line l;
  // From z = 3 to z = 7 the length is 4. The drawn end lies at 3 + 1.5 * 4 = 9, yet TotalLen still
  // reports 4.
  l.line->DrawLine({1, 2, 7});
  EXPECT_FLOAT_EQ(l.line->TotalLen(), 4);
  ASSERT_EQ(l.renderer->positionCount(), 2);
  EXPECT_LT(glm::length(l.renderer->GetPosition(1) - Vec3(1, 2, 9)), 1e-5f);
  PosInfo mid = l.line->GetPosInfo(2);
  EXPECT_LT(glm::length(mid.pos - Vec3(1, 2, 5)), 1e-5f);
  EXPECT_LT(glm::length(mid.dir - Vec3(0, 0, 1)), 1e-5f);
  PosInfo beyond = l.line->GetPosInfo(10);
  EXPECT_LT(glm::length(beyond.pos - Vec3(1, 2, 13)), 1e-4f) << "past the drawn end it goes on straight";
}

TEST(DuelAimLine, ACurveFollowsItsQuadraticAndRunsOnSixUnits) {
  Line l;
  const Vec3 p0{1, 2, 3}, p1{3, 2, 5}, p2{1, 2, 7};
  l.line->SetAimLine(p2, p1, 32);
  // 32 segments need 33 points, but only 32 lengths.
  ASSERT_EQ(l.line->poses.size(), 33u);
  ASSERT_EQ(l.line->lens.size(), 32u);
  // The weights of a quadratic curve at its middle are 1/4, 1/2 and 1/4, which gives (2, 2, 5)
  // here. Point 16 of 32 is that middle.
  const Vec3 half = 0.25f * p0 + 0.5f * p1 + 0.25f * p2;
  EXPECT_LT(glm::length(l.line->poses[16] - half), 1e-5f) << "b = 1/2 of the curve";
  float chords = 0;
  for (size_t k = 1; k < 33; ++k) chords += glm::length(l.line->poses[k] - l.line->poses[k - 1]);
  EXPECT_NEAR(l.line->TotalLen() + 6, chords, 1e-3f) << "the last segment is 6 units longer, the length is not";
  EXPECT_GT(l.line->TotalLen(), glm::length(p2 - p0));
  // (p1 - p0) x (p2 - p0) is (2, 0, 2) x (0, 0, 4) = (0, -8, 0), so the normal points down.
  EXPECT_LT(glm::length(l.line->Normal() - Vec3(0, -1, 0)), 1e-5f) << "the plane of the three points";
  EXPECT_EQ(l.renderer->positionCount(), 33);
  const PosInfo end = l.line->GetPosInfo(l.line->TotalLen());
  EXPECT_LT(glm::length(end.pos - p2), 1e-4f) << "the end point at the line's length";
  const PosInfo after = l.line->GetPosInfo(l.line->TotalLen() + 10);
  // The projection on the last direction gives the distance covered past p2, which must be the 10
  // units added.
  EXPECT_NEAR(glm::dot(after.pos - p2, end.dir), 10, 1e-3f) << "straight on along the last direction";
}

TEST(DuelAimLine, RedrawingReusesItsArraysAndAStraightLineAfterACurveDropsTheCurve) {
  Line l;
  l.line->SetAimLine({1, 2, 9}, {2, 3, 6}, 32);
  // Addresses are compared, not contents: a reallocation on the second call would normally change
  // them.
  const Vec3* poses = l.line->poses.data();
  const float* lens = l.line->lens.data();
  l.line->SetAimLine({1.5f, 2, 9}, {2, 3, 6}, 32);
  EXPECT_EQ(l.line->poses.data(), poses) << "no new arrays for the same point count";
  EXPECT_EQ(l.line->lens.data(), lens);
  l.line->DrawLine({1, 2, 7});
  EXPECT_EQ(l.line->poses.size(), 2u);
  // Two units from the start is z = 5 on the new line. Leftover points or lengths of the curve,
  // which bulged towards x = 2, would give another place.
  EXPECT_LT(glm::length(l.line->GetPosInfo(2).pos - Vec3(1, 2, 5)), 1e-5f) << "no segment of the old curve is walked";
}
