/*
 * Checks the easing formulas and the way eases are named in content. A table fixes the midpoint of
 * each ease, while Peak and Trough scan a whole ease to test how far it leaves [0, 1] and how
 * EaseOptions change that. The last tests cover names, first through ToString and ParseEase, then
 * through component fields in templates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/content/field_traits.h"
#include "engine/content/tests/fixtures.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

using namespace engine;

namespace {

struct EaseCase {
  Ease ease;
  float atHalf;
};

// Values at t = 0.5 worked out by hand from each function's closed form.
const EaseCase kHalfway[] = {
    {Ease::Linear, 0.5f},
    {Ease::InSine, 1 - std::sqrt(0.5f)},  // 1 - cos(pi/4)
    {Ease::OutSine, std::sqrt(0.5f)},
    {Ease::InOutSine, 0.5f},
    {Ease::InQuad, 0.25f},
    {Ease::OutQuad, 0.75f},
    {Ease::InOutQuad, 0.5f},
    {Ease::InCubic, 0.125f},
    {Ease::OutCubic, 0.875f},
    {Ease::InOutCubic, 0.5f},
    {Ease::InQuart, 0.0625f},
    {Ease::OutQuart, 0.9375f},
    {Ease::InOutQuart, 0.5f},
    {Ease::InQuint, 0.03125f},
    {Ease::OutQuint, 0.96875f},
    {Ease::InOutQuint, 0.5f},
    {Ease::InExpo, 0.03125f},  // 2^-5
    {Ease::OutExpo, 0.96875f},
    {Ease::InOutExpo, 0.5f},
    {Ease::InCirc, 1 - std::sqrt(0.75f)},
    {Ease::OutCirc, std::sqrt(0.75f)},
    {Ease::InOutCirc, 0.5f},
    {Ease::InBack, 0.25f * (2.70158f * 0.5f - 1.70158f)},
    {Ease::OutBack, 1 + 0.25f * (1.70158f - 2.70158f * 0.5f)},
    {Ease::InOutBack, 0.5f},
    {Ease::InElastic, -0.015625f},  // -(2^-5 * sin(pi/6)) with period 0.3
    {Ease::OutElastic, 1.015625f},
    {Ease::InOutElastic, 0.5f},
    {Ease::InBounce, 0.234375f},  // 1 - (7.5625 * (1/22)^2 + 0.75)
    {Ease::OutBounce, 0.765625f},
    {Ease::InOutBounce, 0.5f},
};

TEST(Ease, EveryEaseStartsAtZeroEndsAtOneAndMatchesItsHalfway) {
  // An ease added to the enum without a row here would otherwise go untested, so a differing count
  // stops the test.
  ASSERT_EQ(std::size(kHalfway), size_t(Ease::Count)) << "every ease is in the table";
  for (const auto& c : kHalfway) {
    SCOPED_TRACE(std::string(ToString(c.ease)));
    // The ends are compared with a tolerance, since formulas using cos or sin may miss them by a
    // rounding error.
    EXPECT_NEAR(ApplyEase(c.ease, 0), 0, 1e-5f);
    EXPECT_NEAR(ApplyEase(c.ease, 1), 1, 1e-5f);
    EXPECT_NEAR(ApplyEase(c.ease, 0.5f), c.atHalf, 1e-5f);
  }
}

// Takes the largest of 1001 evenly spaced samples, both ends included. The true maximum may lie
// slightly higher between two samples, so callers compare with a tolerance or a margin.
float Peak(Ease e, const EaseOptions& o = {}) {
  float best = -1e9f;
  for (int i = 0; i <= 1000; ++i) best = std::max(best, ApplyEase(e, i / 1000.0f, o));
  return best;
}
float Trough(Ease e, const EaseOptions& o = {}) {
  float best = 1e9f;
  for (int i = 0; i <= 1000; ++i) best = std::min(best, ApplyEase(e, i / 1000.0f, o));
  return best;
}

TEST(Ease, BackOvershootsByTheOvershootParameter) {
  // With the classic 1.70158 the swing past the end is about 10 %.
  EXPECT_NEAR(Peak(Ease::OutBack), 1.1f, 0.002f);
  // InBack is OutBack turned around, so it dips below 0 by as much as the other rises above 1.
  EXPECT_NEAR(Trough(Ease::InBack), -0.1f, 0.002f);
  EaseOptions wide;
  // The swing is 4s^3 / (27(s + 1)^2): about 0.38 for 4, against 0.1 for the default.
  wide.overshoot = 4;
  EXPECT_GT(Peak(Ease::OutBack, wide), Peak(Ease::OutBack) + 0.1f);
  EaseOptions none;
  none.overshoot = 0;
  EXPECT_NEAR(Peak(Ease::OutBack, none), 1, 1e-4f) << "no overshoot is a plain cubic";
  // The InOut form swings out at both ends, below 0 first and above 1 later.
  EXPECT_GT(Peak(Ease::InOutBack), 1.0f);
  EXPECT_LT(Trough(Ease::InOutBack), 0.0f);
}

TEST(Ease, ElasticRingsAroundTheEndsAndFollowsItsParameters) {
  // With period 0.3 the wave is at its crest at t = 0.15, where the progress is 1 + 2^-1.5, about
  // 1.35.
  EXPECT_GT(Peak(Ease::OutElastic), 1.2f);
  EXPECT_LT(Trough(Ease::InElastic), -0.2f);
  EaseOptions loud;
  // Doubling the amplitude moves the crest to t = 0.1, where the progress is about 2.
  loud.amplitude = 2;
  EXPECT_GT(Peak(Ease::OutElastic, loud), Peak(Ease::OutElastic) + 0.2f);
  // A longer period rings fewer times: count crossings of 1.
  auto crossings = [](const EaseOptions& o) {
    int n = 0;
    float prev = ApplyEase(Ease::OutElastic, 0.001f, o) - 1;
    for (int i = 2; i <= 1000; ++i) {
      float v = ApplyEase(Ease::OutElastic, i / 1000.0f, o) - 1;
      // A change of side counts as a crossing. The wave meets 1 first at a quarter period and then
      // every half period: at 0.225 and 0.675 for period 0.9, but at 0.075, 0.225, 0.375 and so on
      // for 0.3.
      if ((v > 0) != (prev > 0)) ++n;
      prev = v;
    }
    return n;
  };
  EaseOptions slow;
  slow.period = 0.9f;
  EXPECT_LT(crossings(slow), crossings(EaseOptions{}));
}

TEST(Ease, MonotonicFamiliesNeverLeaveTheUnitRange) {
  // The bounces do turn back, yet their arcs meet at the end value and dip inwards from it, so
  // they stay in range too.
  for (Ease e : {Ease::InSine, Ease::OutQuad, Ease::InOutCubic, Ease::InExpo, Ease::OutCirc, Ease::InBounce,
                 Ease::OutBounce, Ease::InOutBounce}) {
    SCOPED_TRACE(std::string(ToString(e)));
    EXPECT_GE(Trough(e), -1e-5f);
    EXPECT_LE(Peak(e), 1 + 1e-5f);
  }
}

TEST(Ease, NamesRoundTripAndUnknownNamesAreRefused) {
  for (size_t i = 0; i < size_t(Ease::Count); ++i) {
    Ease parsed = Ease::Linear;
    ASSERT_TRUE(ParseEase(ToString(Ease(i)), parsed)) << i;
    EXPECT_EQ(parsed, Ease(i));
  }
  Ease e = Ease::OutQuad;
  // Starts with the valid name OutBack, so a match on the prefix alone would fail this test.
  EXPECT_FALSE(ParseEase("OutBackwards", e));
  EXPECT_EQ(e, Ease::OutQuad) << "left alone on failure";
}

// Content names eases and loop types as text in component fields.
struct EaseHolder : Component {
  LOCKUP_COMPONENT(EaseHolder)
 public:
  // Both defaults differ from the values in the Good template, so the checks can't pass on fields
  // left unset.
  Ease ease = Ease::Linear;
  LoopType loop = LoopType::Restart;
};

TEST(Ease, TemplatesNameEasesAndLoopTypes) {
  engine::testing::TempDir dir;
  dir.Write("Good.template.json",
            R"({"name": "A", "components": [{"type": "EaseHolder", "ease": "InOutBack", "loop": "Yoyo"}]})");
  dir.Write("Bad.template.json", R"({"name": "B", "components": [{"type": "EaseHolder", "ease": "Wobbly"}]})");
  engine::testing::ContentEngine ce(dir.path());
  // The field names given here are the keys used in the templates' JSON. Registration comes before
  // the first template is loaded.
  ce.registry().Register<EaseHolder>().Field("ease", &EaseHolder::ease).Field("loop", &EaseHolder::loop);
  SceneObject* a = Instantiate(ce.engine.scene(), *ce.resources().Load<Template>("Good"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetComponent<EaseHolder>()->ease, Ease::InOutBack);
  EXPECT_EQ(a->GetComponent<EaseHolder>()->loop, LoopType::Yoyo);
  // The bad name is reported as a single error that quotes it, so an author can find it in the
  // content.
  auto errors = CheckTemplate(ce.engine, *ce.resources().Load<Template>("Bad"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Wobbly"), std::string::npos) << errors[0];
  // Saving writes the name and not the number, matching what the templates contain.
  EXPECT_EQ(FieldTraits<Ease>::Save(Ease::OutBounce), nlohmann::json("OutBounce"));
}

}  // namespace
