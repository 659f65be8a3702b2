/*
 * Checks how Resources turns a path without extension into a loaded asset: which paths it accepts,
 * which root and loader it picks, what it caches and how it reports failures. Each test writes
 * real files to scratch folders and reads them back through Load, LoadUncached, List or Check. A
 * log capture tells apart the quiet miss of an absent file and the logged failures.
 */
#include "fixtures.h"

using namespace engine;
using namespace engine::testing;

TEST(Resources, SafePaths) {
  // Spaces and underscores are accepted. Refused are parts named "." or "..", empty parts,
  // absolute paths, backslashes, drive letters and the empty path.
  const struct {
    const char* path;
    bool safe;
  } cases[] = {
      {"Data/Level", true},      {"Audio/button", true},    {"Levels/Level_3_2", true},
      {"Data/Reward/Reward Config", true},
      {"../secret", false},      {"Data/../../x", false},   {"/etc/passwd", false},
      {"Data\\Level", false},    {"", false},               {"Data//Level", false},
      {"./Data", false},         {"C:/x", false},
  };
  for (auto& c : cases) EXPECT_EQ(Resources::IsSafePath(c.path), c.safe) << c.path;
}

TEST(Resources, MissingGivesNoneAndEscapesAreRefused) {
  TempDir outside;
  outside.Write("secret.txt", "top secret");
  TempDir dir;
  dir.Write("Data/a.txt", "A");
  // "Data/link" has nothing wrong in its spelling, so it can be refused only by looking at where
  // the link leads.
  std::filesystem::create_symlink(outside.path() / "secret.txt", dir.path() / "Data" / "link.txt");
  ContentEngine ce(dir.path());
  LogCapture logs;
  EXPECT_EQ(ce.resources().Load<TextAsset>("Data/none"), nullptr);
  // Has to be checked before the refused path below, which does write to the log.
  EXPECT_TRUE(logs.lines.empty()) << "a missing resource is not an error";
  EXPECT_EQ(ce.resources().Load<TextAsset>("../" + outside.path().filename().string() + "/secret"), nullptr);
  EXPECT_TRUE(logs.Contains("Refused resource path"));
  EXPECT_EQ(ce.resources().Load<TextAsset>("Data/link"), nullptr) << "a link out of the root is not followed";
  // An ordinary file in the same folder as the link still loads.
  ASSERT_NE(ce.resources().Load<TextAsset>("Data/a"), nullptr);
}

TEST(Resources, CachedUntilAskedFreshAndEarlierRootsWin) {
  TempDir first, second;
  first.Write("Data/x.txt", "first");
  second.Write("Data/x.txt", "second");
  second.Write("Data/y.txt", "only second");
  Engine e;
  // The order of the roots matters: a file in the first hides one of the same path in the second.
  InstallContent(e, {first.path(), second.path()});
  auto& res = e.Get<Resources>();
  auto a = res.Load<TextAsset>("Data/x");
  auto b = res.Load<TextAsset>("Data/x");
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->text(), "first");
  // Two loads, one read: the second was answered from the cache.
  EXPECT_EQ(res.loadCount(), 1u);
  EXPECT_NE(res.LoadUncached<TextAsset>("Data/x").get(), a.get());
  // The first root has no y.txt, so the search goes on to the second.
  EXPECT_EQ(res.Load<TextAsset>("Data/y")->text(), "only second");
}

TEST(Resources, MalformedFileIsReportedWithPathAndReason) {
  TempDir dir;
  dir.Write("Data/Broken.json", "{\"a\": 1,\n \"b\": }");
  ContentEngine ce(dir.path());
  LogCapture logs;
  EXPECT_EQ(ce.resources().Load<JsonAsset>("Data/Broken"), nullptr);
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_NE(logs.lines[0].find("Broken.json"), std::string::npos) << logs.lines[0];
  EXPECT_NE(logs.lines[0].find("line 2"), std::string::npos) << logs.lines[0];
}

namespace {
struct Gadget {
  static constexpr std::string_view kAssetName = "Gadget";
};
}  // namespace

TEST(Resources, ALoaderThatThrowsGivesAMalformedFileNotAnAbort) {
  TempDir dir;
  dir.Write("Props/Box.gadget", "{\"size\": \"big\"}");
  ContentEngine ce(dir.path());
  // The loader leaves its error argument untouched and throws instead, so the message can come
  // only from the exception that Resources catches.
  ce.resources().RegisterLoader<Gadget>({".gadget"}, [](const fs::path& file, Resources&, std::string&) {
    std::string bytes, error;
    ReadFile(file, bytes, error);
    (void)nlohmann::json::parse(bytes)["size"].get<int>();  // throws: "size" is text
    return std::make_shared<Gadget>();
  });
  LogCapture logs;
  // The exception must end as a null asset and a single log line.
  EXPECT_EQ(ce.resources().Load<Gadget>("Props/Box"), nullptr);
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_NE(logs.lines[0].find("Malformed Gadget"), std::string::npos) << logs.lines[0];
  EXPECT_NE(logs.lines[0].find("Box.gadget: [json.exception.type_error"), std::string::npos) << logs.lines[0];
  std::string error;
  auto entries = ce.resources().List();
  // Registering the loader also makes List include files with its extension.
  ASSERT_EQ(entries.size(), 1u);
  // Check runs into the same exception, but hands the reason back through `error`.
  EXPECT_FALSE(ce.resources().Check(entries[0], error));
  EXPECT_NE(error.find("type must be number"), std::string::npos) << error;
}

TEST(Resources, ListNamesKindsByLongestExtension) {
  TempDir dir;
  dir.Write("Data/Level.csv", "a,b");
  dir.Write("Data/Config.json", "{}");
  dir.Write("Levels/L.template.json", "{}");
  dir.Write("Scenes/Main.scene.json", "{\"objects\": []}");
  dir.Write("Art/readme.md", "ignored");
  ContentEngine ce(dir.path());
  std::map<std::string, std::string> kinds;
  for (auto& e : ce.resources().List()) kinds[e.path] = e.kind;
  // "L.template.json" also ends in ".json"; the longer extension decides, and the whole of it is
  // cut from the path. The .md file is left out because no loader takes it.
  EXPECT_EQ(kinds, (std::map<std::string, std::string>{{"Data/Level", "TextAsset"},
                                                        {"Data/Config", "JsonAsset"},
                                                        {"Levels/L", "Template"},
                                                        {"Scenes/Main", "Scene"}}));
}
