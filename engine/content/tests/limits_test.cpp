// Hostile content: values out of range, wrong types, nesting and sizes past the loader's limits.
// Each is an error naming the file and the reason; nothing throws or runs away.

#include "fixtures.h"

#include "engine/content/json_text.h"
#include "engine/content/validator.h"

using namespace engine;
using namespace engine::testing;

namespace {

// Looks for a part of a message, so a test can pin the reason without repeating the whole text. An
// empty list gives false.
bool Has(const std::vector<std::string>& errors, const std::string& s) {
  for (auto& e : errors)
    if (e.find(s) != std::string::npos) return true;
  return false;
}

// Wraps a leaf in `depth` objects by plain loops, without recursion. Each step opens an object and
// a list, two JSON levels, so Nested(1) is 3 levels deep and Nested(20000) is 40001.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
  text += R"({"name": "Leaf"})";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text;
}

}  // namespace

TEST(ContentLimits, MalformedFilesAreReportedByTheValidatorAndGiveNoneAtRunTime) {
  // Each row is a file, its text and a part of the expected message. The brackets of
  // Data/Deep.json balance, so its depth alone is what gets it rejected.
  const struct {
    const char* file;
    std::string text;
    const char* reason;
  } cases[] = {
      {"Data/Config.json", R"({"StoreADRewardMoney": 1e400})", "number overflow parsing '1e400'"},
      {"Props/Far.template.json", R"({"name": "Far", "position": [1e400, 0, 0]})", "number overflow"},
      {"Props/Deep.template.json", Nested(20000), "levels deep; at most 128 are read"},
      {"Data/Deep.json", std::string(50000, '[') + std::string(50000, ']'), "nested 50000 levels deep"},
      {"Curves/Spin.curve.json", R"({"keys": [[0, 1]], "wrap": 5})", "\"wrap\" must be Clamp, Loop or PingPong"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    dir.Write(c.file, c.text);
    ContentEngine ce(dir.path());
    LogCapture log;
    auto report = ce.engine.Get<Validator>().Run(ce.engine);
    // One bad file must give one message. ASSERT also guards the errors[0] used below.
    ASSERT_EQ(report.errors.size(), 1u) << ::testing::PrintToString(report.errors);
    EXPECT_TRUE(Has(report.errors, c.file)) << report.errors[0];
    EXPECT_TRUE(Has(report.errors, c.reason)) << report.errors[0];
    std::string path = c.file;
    // Load takes paths without an extension. Cutting at the first dot drops the compound ones
    // whole: "Props/Far.template.json" becomes "Props/Far".
    path = path.substr(0, path.find('.'));
    // Makes the loads below read the file again, so that they log the reason themselves instead of
    // relying on anything kept from the validator's run.
    ce.resources().ClearCache();
    // The row does not say which type its file holds, so all three are tried; `||` goes on to the
    // next as long as the one before gives none.
    EXPECT_FALSE(ce.resources().Load<Template>(path) || ce.resources().Load<JsonAsset>(path) ||
                 ce.resources().Load<Curve>(path));
    EXPECT_TRUE(log.Contains(c.reason)) << "the run logs the file and the reason";
  }
}

TEST(ContentLimits, JsonNestingDepthSkipsStrings) {
  // Object, list, object make 3; the six brackets inside the string do not count.
  EXPECT_EQ(JsonNestingDepth(R"({"a": [1, {"b": "[[[{{{"}]})"), 3);
  // The escaped quote does not end the first string, so the bracket after it is still text. The
  // second string is one escaped backslash, and its closing quote does end it. That leaves the
  // outer list and the two inner ones.
  EXPECT_EQ(JsonNestingDepth(R"(["\"[", "\\", [[]]])"), 3);
  EXPECT_EQ(JsonNestingDepth("5"), 0);
}

TEST(ContentLimits, ANameThatIsNotTextIsAnErrorAndTheObjectStillBuilds) {
  // Each value is valid JSON, so the file parses and the fault shows only when the object is
  // built.
  for (const char* name : {"5", "[1]", "{\"a\": 1}", "null"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    dir.Write("Odd.template.json", std::string(R"({"name": "Root", "children": [{"name": )") + name +
                                       R"(, "components": [{"type": "Sample", "count": 2}]}]})");
    ContentEngine ce(dir.path());
    auto tpl = ce.resources().Load<Template>("Odd");
    ASSERT_TRUE(tpl);
    auto errors = CheckTemplate(ce.engine, *tpl);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    // The object goes by "Object" in place of the bad name, both in the message and in the
    // FindChild calls below.
    EXPECT_TRUE(Has(errors, "Odd.template.json: Root: Object: \"name\" must be text")) << errors[0];
    LogCapture log;
    SceneObject* root = Instantiate(ce.engine.scene(), *tpl);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->FindChild("Object"), nullptr);
    // The components after the bad name are still read.
    EXPECT_EQ(root->FindChild("Object")->GetComponent<Sample>()->count, 2);
  }
}

TEST(ContentLimits, ObjectsNestedTooDeepAcrossTemplatesStopWithAnError) {
  // Each template nests 10 objects and includes the next: 15 files make 150 levels in all.
  TempDir dir;
  for (int i = 0; i < 15; ++i) {
    // The last file, T14, holds a plain object instead of another include, so the chain is finite
    // and only its depth trips the limit.
    std::string inner = i + 1 < 15 ? R"({"template": "T)" + std::to_string(i + 1) + R"("})" : R"({"name": "End"})";
    std::string text = inner;
    for (int k = 0; k < 10; ++k) text = R"({"name": "L", "children": [)" + text + "]}";
    dir.Write("T" + std::to_string(i) + ".template.json", text);
  }
  ContentEngine ce(dir.path());
  auto errors = CheckTemplate(ce.engine, *ce.resources().Load<Template>("T0"));
  EXPECT_TRUE(Has(errors, "objects nest deeper than 100 levels; the rest is not built"))
      << ::testing::PrintToString(errors);
  // Even a build that was cut short is destroyed after the check.
  EXPECT_EQ(ce.engine.scene().objectCount(), 0u);
  LogCapture log;
  SceneObject* root = Instantiate(ce.engine.scene(), *ce.resources().Load<Template>("T0"));
  ASSERT_NE(root, nullptr) << "what fits is built";
  EXPECT_TRUE(log.Contains("nest deeper than 100"));
  // There is one object per level, so the count tells how deep the build went: at most a root and
  // 100 levels below it.
  EXPECT_LE(ce.engine.scene().objectCount(), 101u);
}

TEST(ContentLimits, AnInstantiationMakesAtMostItsObjectBudget) {
  // Every level includes the one below three times: 3^12 (531,441) leaves if nothing stopped it.
  TempDir dir;
  dir.Write("L0.template.json", R"({"name": "Leaf"})");
  // A level makes one object plus three times the level below: L1 makes 4, L2 makes 13. With 12
  // includes the nesting stays far under the depth limit, so the object budget is what stops L12.
  for (int i = 1; i <= 12; ++i) {
    std::string below = R"({"template": "L)" + std::to_string(i - 1) + R"("})";
    dir.Write("L" + std::to_string(i) + ".template.json",
              R"({"name": "N", "children": [)" + below + "," + below + "," + below + "]}");
  }
  ContentEngine ce(dir.path());
  auto errors = CheckTemplate(ce.engine, *ce.resources().Load<Template>("L12"));
  ASSERT_EQ(errors.size(), 1u) << "one message, not one per object left out";
  EXPECT_TRUE(Has(errors, "L12.template.json: ")) << errors[0];
  EXPECT_TRUE(Has(errors, "the build makes more than 20000 objects; the rest is not built")) << errors[0];
  EXPECT_EQ(ce.engine.scene().objectCount(), 0u);
  // A sound template of the same shape, smaller, builds whole.
  auto small = CheckTemplate(ce.engine, *ce.resources().Load<Template>("L8"));
  // L8 makes (3^9 - 1) / 2 = 9841 objects, under the 20000 allowed; L9 would already make 29524.
  EXPECT_TRUE(small.empty()) << ::testing::PrintToString(small);
}
