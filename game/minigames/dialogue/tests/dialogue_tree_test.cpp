// How the tree is walked on a small level of its own: a flag on a node with children is passed
// through, a jumpTo on an answer without children is its reply; and what the content check says
// of broken trees, naming the level file and the node.
#include "dialogue_fixture.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/content/validator.h"
#include "engine/testing/support.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

// A level asset on the game's own dialogue level, with `tree` as its dialogue.
std::string LevelWith(const std::string& name, const std::string& tree) {
  // The override on the root, keyed by an empty name, points startQuestion at Dialogue/Start, so
  // the outermost node of a tree passed in has to be called Start. The tree is pasted in as JSON
  // text without escaping.
  return R"({"name": ")" + name + R"(", "template": "MiniGames/Dialogue/DialogueLevel",
    "overrides": {"": {"components": [{"type": "DuiHuaManager", "startQuestion": {"ref": "Dialogue/Start"}}]}},
    "children": [{"name": "Dialogue", "children": [)" + tree + "]}]}";
}

// The name is also the line's content, which lets the tests compare a button's text with a node's
// name. Both fields and children are raw JSON: the leading comma is added here only when they are
// not empty, but commas between siblings are the caller's job, as in kWalk.
std::string Node(const std::string& name, const std::string& fields, const std::string& children = "") {
  return R"({"name": ")" + name + R"(", "components": [{"type": "DuiHua", "content": ")" + name + "\"" +
         (fields.empty() ? "" : ", " + fields) + "}]" + (children.empty() ? "" : ", \"children\": [" + children + "]") +
         "}";
}

// Start offers Flagged (whose reply is flagged lost but goes on) and Jump (which rejoins that reply).
const std::string kWalk = Node(
    "Start", "",
    Node("Flagged", "\"isTruth\": true",
         Node("Goes", "\"isLose\": true",
              Node("On1", "", Node("Won", "\"isWin\": true")) + "," + Node("On2", "", Node("Lost", "\"isLose\": true")))) +
        "," + Node("Jump", "\"isLie\": true, \"jumpTo\": {\"ref\": \"Dialogue/Start/Flagged/Goes\"}"));

// An interrogation played on kWalk instead of a shipped level. Each test that makes a Walk writes
// the same three files again into one shared directory.
struct Walk : Interrogation {
  static std::vector<std::filesystem::path> Content(engine::testing::TempDir& dir) {
    // Type 2 and typeid 9 in the row match the name Level_2_9 of the asset written below. Both
    // tables get the same row.
    dir.Write("Data/Level.csv", "order\n*,id,type,typeid\n*,1,2,9\n");
    dir.Write("Data/LevelB.csv", "order\n*,id,type,typeid\n*,1,2,9\n");
    dir.Write("Levels/Level_2_9.template.json", LevelWith("Level_2_9", kWalk));
    return engine::ContentRootsFor(dir.path());
  }
  // Static because Content fills it while the arguments of the base constructor are evaluated; an
  // ordinary member would not be constructed until after the base.
  static inline engine::testing::TempDir content;
  Walk() : Interrogation(1, Content(content)) {}
};

}  // namespace

// Goes carries isLose but has two answers under it, so reaching it must neither end the dialogue
// nor stop the next buttons from being offered. The flag counts only on a leaf, as Won shows at
// the end.
TEST(DialogueTree, AFlaggedReplyWithChildrenGoesOn) {
  Walk d;
  d.StartPlaying();
  d.Choose("Flagged");
  d.UntilCounted();
  EXPECT_FALSE(d.m().isEnd) << "the lose flag on a node with children is passed by";
  EXPECT_EQ(d.m().curQuestion->object().name(), "Goes");
  ASSERT_TRUE(d.h.RunUntil([&] { return d.Offered(); }, 3));
  EXPECT_EQ(d.page().answer1->text, "On1");
  EXPECT_EQ(d.page().answer2->text, "On2");
  // On1 sets neither isLie nor isTruth, so ChangeBg falls through to the third background.
  EXPECT_EQ(d.page().btn_a1->sprite.name(), UIDuiHua::kOtherBg);
  d.Choose("On1");
  d.UntilCounted();
  EXPECT_TRUE(d.m().isEnd);
  EXPECT_EQ(d.page().question->color, UIDuiHua::kGreen);
}

// Jump has no children of its own, so its reply comes from the reference to Goes, a node that
// belongs to the other branch. Taking On2 from there reaches Lost, so this test also covers the
// losing end and its red line.
TEST(DialogueTree, AJumpToIsTheReplyOfAnAnswerWithoutChildren) {
  Walk d;
  d.StartPlaying();
  d.Choose("Jump");
  d.UntilCounted();
  EXPECT_EQ(d.m().curQuestion->object().name(), "Goes") << "the branch rejoins";
  ASSERT_TRUE(d.h.RunUntil([&] { return d.Offered(); }, 3));
  d.Choose("On2");
  d.UntilCounted();
  EXPECT_TRUE(d.m().isEnd);
  EXPECT_EQ(d.page().question->color, UIDuiHua::kRed);
}

// Look picks at random, so a single call could differ from the last by luck; the loop repeats it
// twelve times, comparing each pick with the one before.
TEST(DialogueTree, TheInterrogatorNeverLooksTheSameWayTwiceAndOnlyFromIdle) {
  Interrogation d("Level_2_2");
  d.StartPlaying();
  ShenXunGuan& s = *d.m().shenXunGuan;
  ASSERT_GE(s.lastRandom, 0) << "the first line comes with a look";
  const float first = s.lastLookTime;
  s.Look();
  // Look was called while the animator was busy; an unchanged time shows that the call was
  // ignored.
  EXPECT_EQ(s.lastLookTime, first) << "no new look while one plays";
  int last = s.lastRandom;
  auto idle = [&] { return s.anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"); };
  for (int i = 0; i < 12; ++i) {
    // Wait for the animator to leave Idle before waiting for its return. Without this step the
    // second wait could be met at once by the Idle state the look has yet to leave.
    ASSERT_TRUE(d.h.RunUntil([&] { return !idle(); }, 1)) << "the look plays";
    ASSERT_TRUE(d.h.RunUntil(idle, 3));
    d.h.Step(1);
    s.Look();
    EXPECT_NE(s.lastRandom, last) << "look " << i;
    // The looks sit 0.2 apart on the animator's LookType parameter, so look 3 is expected at 0.6.
    EXPECT_FLOAT_EQ(s.anim->GetFloat("LookType"), float(s.lastRandom) * 0.2f);
    last = s.lastRandom;
  }
  engine::Transform* baton = TransformExtension::FindInChlidren(s.anim->transform(), ShenXunGuan::kBaton);
  ASSERT_TRUE(baton) << "the model has a baton";
  EXPECT_FALSE(baton->object().activeSelf()) << "the baton is put away";
}

namespace {

// One faulty tree and the error it must raise; what appears only in the failure message.
struct Broken {
  const char* what;
  std::string tree;
  std::string expected;  // the message after the level's name
};

}  // namespace

// Each case becomes a level of its own, and the validator runs once over all of them. The case at
// index 0 is Level_2_90 with table id 1, the next Level_2_91 with id 2, and so on; the loop that
// checks the report rebuilds the names in the same way.
TEST(DialogueTree, TheContentCheckNamesTheFileAndTheNodeOfEachBrokenTree) {
  // The expected text is joined straight onto the level's name, so it brings its own separator: a
  // slash where the message gives a node path, a colon for the unresolved reference, whose message
  // lists the nested names instead. In the loop case Start can still end through A, so the error
  // is looked for at Again.
  const std::vector<Broken> cases{
      {"a line with one answer", Node("Start", "", Node("A", "", Node("Won", "\"isWin\": true"))),
       "/Dialogue/Start: DuiHua: a line needs two answers; it has 1"},
      {"an answer without a reply",
       Node("Start", "", Node("A", "", Node("Won", "\"isWin\": true")) + "," + Node("B", "")),
       "/Dialogue/Start/B: DuiHua: an answer needs a reply (a child or jumpTo)"},
      {"a reply that ends nothing",
       Node("Start", "", Node("A", "", Node("Won", "\"isWin\": true")) + "," + Node("B", "", Node("Limbo", ""))),
       "/Dialogue/Start/B/Limbo: DuiHua: a line with no answers must end the dialogue (isWin or isLose)"},
      {"a loop without an ending",
       Node("Start", "",
            Node("A", "", Node("Won", "\"isWin\": true")) + "," +
                Node("B", "",
                     Node("Again", "",
                          Node("C", "\"jumpTo\": {\"ref\": \"Dialogue/Start/B/Again\"}") + "," +
                              Node("D", "\"jumpTo\": {\"ref\": \"Dialogue/Start/B/Again\"}")))),
       "/Dialogue/Start/B/Again: DuiHua: no ending can be reached from here (a loop without a way out)"},
      {"a jumpTo to a node that is not there",
       Node("Start", "",
            Node("A", "", Node("Won", "\"isWin\": true")) + "," + Node("B", "\"jumpTo\": {\"ref\": \"Dialogue/Nope\"}")),
       ": Dialogue: Start: B: DuiHua: jumpTo: no object at \"Dialogue/Nope\""},
  };
  engine::testing::TempDir dir;
  std::string table = "order\n*,id,type,typeid\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string name = "Level_2_" + std::to_string(90 + i);
    table += "*," + std::to_string(i + 1) + ",2," + std::to_string(90 + i) + "\n";
    dir.Write("Levels/" + name + ".template.json", LevelWith(name, cases[i].tree));
  }
  dir.Write("Data/Level.csv", table);
  dir.Write("Data/LevelB.csv", table);
  engine::testing::HarnessOptions o;
  o.contentRoots = engine::ContentRootsFor(dir.path());
  // The game's own roots are needed too: the levels written above name a template that is not in
  // the temporary directory.
  for (auto& root : engine::DefaultContentRoots()) o.contentRoots.push_back(root);
  engine::testing::Harness h(lockup::Definition(), o);
  auto report = h.engine().Get<engine::Validator>().Run(h.engine());
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string name = "Level_2_" + std::to_string(90 + i);
    const std::string node = name + cases[i].expected;
    // One error must hold both the file name and the node's message. Matching by substring leaves
    // room for other text around them, and further errors in the report do not fail the test.
    EXPECT_TRUE(std::any_of(report.errors.begin(), report.errors.end(),
                            [&](const std::string& e) { return e.find(name + ".template.json") != std::string::npos &&
                                                               e.find(node) != std::string::npos; }))
        << cases[i].what << ": expected " << node;
  }
  // Print the whole report on failure, so that a reworded message can be told from a missing one.
  if (::testing::Test::HasFailure())
    for (auto& e : report.errors) std::printf("%s\n", e.c_str());
}
